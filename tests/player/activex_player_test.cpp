// The ActiveX player backend, hosted against a stand-in for the Flash control
// (tests/support/fake_flash): the real control cannot be installed here. The stand-in answers
// the real control's dispatch ids and method names and logs every call it receives.
#include "player/activex_player.h"

#include <gtest/gtest.h>
#include <ole2.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "../support/fake_flash/fake_flash_server.h"
#include "core/failure.h"

namespace vantrel {
namespace {

// The host window's size, so the player's window and the in-place rectangle should be 400 by 300.
constexpr int kWidth = 400;
constexpr int kHeight = 300;

class ActiveXPlayerTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
    server_ = std::make_unique<fake_flash::Server>();
    ASSERT_TRUE(server_->Ready()) << "fake_flash.dll must lie beside the test program";
    parent_ = fake_flash::CreateHostWindow(kWidth, kHeight);
    ASSERT_NE(parent_, nullptr);
    // CreateActiveXPlayer builds the control inside parent_. A null result means creation failed.
    player_ = CreateActiveXPlayer(parent_, server_->Clsid());
    ASSERT_NE(player_, nullptr);
  }
  void TearDown() override {
    // The player goes first, while its parent window, the server and OLE still exist.
    player_.reset();
    if (parent_) DestroyWindow(parent_);
    server_.reset();
    OleUninitialize();
  }

  // The calls the control received while the action ran.
  std::wstring LogOf(const std::function<void(PlayerControl&)>& action) {
    // Clearing first keeps calls from setup or earlier actions out of the result.
    server_->ClearLog();
    action(*player_);
    return server_->Log();
  }

  std::unique_ptr<fake_flash::Server> server_;
  HWND parent_ = nullptr;
  std::unique_ptr<PlayerControl> player_;
};

struct CallCase {
  const char* what;
  std::function<void(PlayerControl&)> action;
  std::wstring log;
};

TEST_F(ActiveXPlayerTest, CreationSetsSiteFirstThenActivatesInPlaceAndConnectsEvents) {
  // The client site is set before InitNew, so the control reads the UserMode ambient property
  // before it initialises. Activation uses the parent's full 400 by 300 client area, and events
  // are advised only after activation.
  EXPECT_EQ(server_->Log(),
            L"SetClientSite\n"
            L"ambient UserMode bool true\n"
            L"InitNew\n"
            L"SetHostNames Vantrel\n"
            L"SetExtent\n"
            L"DoVerb -5\n"
            L"in place 0,0,400,300 with frame\n"
            L"Advise\n");
}

TEST_F(ActiveXPlayerTest, PropertiesArriveWithTheirDispatchIdsAndValues) {
  // Each setter must send exactly one put, naming the dispatch id and the VARIANT type. An empty
  // Base is still sent, as an empty string.
  const CallCase cases[] = {
      {"Movie", [](PlayerControl& p) { p.SetMovie(L"C:\\temp\\rf.swf"); },
       L"put 102 string C:\\temp\\rf.swf\n"},
      {"Loop true", [](PlayerControl& p) { p.SetLoop(true); }, L"put 106 bool true\n"},
      {"Loop false", [](PlayerControl& p) { p.SetLoop(false); }, L"put 106 bool false\n"},
      {"ScaleMode show all", [](PlayerControl& p) { p.SetScaleMode(0); }, L"put 120 int 0\n"},
      {"ScaleMode exact fit", [](PlayerControl& p) { p.SetScaleMode(2); }, L"put 120 int 2\n"},
      {"WMode", [](PlayerControl& p) { p.SetWMode(L"transparent"); },
       L"put 133 string transparent\n"},
      {"Menu", [](PlayerControl& p) { p.SetMenu(false); }, L"put 135 bool false\n"},
      {"Base empty", [](PlayerControl& p) { p.SetBase(L""); }, L"put 136 string \n"},
      {"Base", [](PlayerControl& p) { p.SetBase(L"http://127.0.0.1/site/"); },
       L"put 136 string http://127.0.0.1/site/\n"},
      {"Scale", [](PlayerControl& p) { p.SetScale(L"NoScale"); }, L"put 137 string NoScale\n"},
      {"BGColor", [](PlayerControl& p) { p.SetBGColor(L"#FF8800"); }, L"put 140 string #FF8800\n"},
      {"Quality2", [](PlayerControl& p) { p.SetQuality2(L"Low"); }, L"put 141 string Low\n"},
  };
  // LogOf keeps each case's calls apart from the previous case's.
  for (const auto& c : cases) EXPECT_EQ(LogOf(c.action), c.log) << c.what;
}

TEST_F(ActiveXPlayerTest, MethodsArriveWithTheirArgumentsInOrder) {
  // Method arguments must keep their order, and GetVariable is logged as a call too.
  const CallCase cases[] = {
      {"SetVariable", [](PlayerControl& p) { p.SetVariable(L"vtp_appdir", L"C:\\app\\"); },
       L"call SetVariable(vtp_appdir, C:\\app\\)\n"},
      {"TGotoLabel", [](PlayerControl& p) { p.TGotoLabel(L"/", L"onexit"); },
       L"call TGotoLabel(/, onexit)\n"},
      {"GotoFrame", [](PlayerControl& p) { p.GotoFrame(5); }, L"call GotoFrame(5)\n"},
      {"Play", [](PlayerControl& p) { p.Play(); }, L"call Play()\n"},
      {"LoadMovie", [](PlayerControl& p) { p.LoadMovie(1, L"extra.swf"); },
       L"call LoadMovie(1, extra.swf)\n"},
      {"GetVariable", [](PlayerControl& p) { p.GetVariable(L"vtp_appdir"); },
       L"call GetVariable(vtp_appdir)\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(LogOf(c.action), c.log) << c.what;
}

TEST_F(ActiveXPlayerTest, ReadsResultsBack) {
  EXPECT_EQ(player_->FlashVersion(), fake_flash::kVersion);
  player_->SetBase(L"C:\\site\\");
  EXPECT_EQ(player_->Base(), L"C:\\site\\");
  // FrameNum starts at 0 and reads back the frame that GotoFrame set.
  EXPECT_EQ(player_->FrameNum(), 0);
  player_->GotoFrame(12);
  EXPECT_EQ(player_->FrameNum(), 12);
}

TEST_F(ActiveXPlayerTest, VariablesKeepWideText) {
  // Accented letters, a euro sign, a comma, a semicolon and quotes must survive unchanged, so no
  // code-page conversion or quoting happens on the way.
  const std::wstring value = L"caf\u00e9 \u20ac 1,2;\"3\"";
  player_->SetVariable(L"text", value);
  EXPECT_EQ(player_->GetVariable(L"text"), value);
  // An empty value is stored and read back as empty, not treated as missing.
  player_->SetVariable(L"text", L"");
  EXPECT_EQ(player_->GetVariable(L"text"), L"");
}

TEST_F(ActiveXPlayerTest, GetVariableOfMissingVariableFailsWithUnspecifiedError) {
  try {
    player_->GetVariable(L"nosuchvariable");
    ADD_FAILURE() << "GetVariable of a missing variable returned";
  } catch (const PlayerError& failure) {
    EXPECT_EQ(failure.message, "Unspecified error");
  }
}

TEST_F(ActiveXPlayerTest, FSCommandReachesTheHandlerWithBothTexts) {
  const std::pair<std::wstring, std::wstring> cases[] = {
      {L"vantrel.loadfromfile", L"\"c:\\notes.txt\",text"},
      {L"vantrel.exit", L""},
      {L"vantrel.msgbox", L"\u00fcber \u20ac, zwei"},
  };
  for (const auto& [command, args] : cases) {
    std::vector<std::pair<std::wstring, std::wstring>> raised;
    // A handler is registered anew for each case and must fire exactly once per Play, with the
    // command and argument text unchanged.
    player_->OnFSCommand(
        [&](const std::wstring& c, const std::wstring& a) { raised.emplace_back(c, a); });
    player_->SetVariable(fake_flash::kCommandVariable, command);
    player_->SetVariable(fake_flash::kArgsVariable, args);
    player_->Play();
    ASSERT_EQ(raised.size(), 1u) << command;
    EXPECT_EQ(raised[0].first, command);
    EXPECT_EQ(raised[0].second, args);
  }
}

TEST_F(ActiveXPlayerTest, HandlerCanCallBackIntoThePlayer) {
  // The command bridge writes its results while the movie's fscommand call is still running.
  player_->OnFSCommand([this](const std::wstring& command, const std::wstring& args) {
    // SetVariable is called from inside the event that Play raised, and it must neither fail nor
    // block.
    player_->SetVariable(L"result", command + L"|" + args);
  });
  player_->SetVariable(fake_flash::kCommandVariable, L"vantrel.echo");
  player_->SetVariable(fake_flash::kArgsVariable, L"hello");
  player_->Play();
  // The value written inside the handler can be read once Play returns.
  EXPECT_EQ(player_->GetVariable(L"result"), L"vantrel.echo|hello");
}

TEST_F(ActiveXPlayerTest, WindowFillsTheParentAndSizesTheControl) {
  HWND window = player_->Window();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(GetParent(window), parent_);
  RECT client{};
  GetClientRect(window, &client);
  EXPECT_EQ(client.right, kWidth);
  EXPECT_EQ(client.bottom, kHeight);

  // The control's own window is the player window's first child.
  HWND control = GetWindow(window, GW_CHILD);
  ASSERT_NE(control, nullptr);
  wchar_t className[64] = {};
  GetClassNameW(control, className, 64);
  EXPECT_STREQ(className, L"FakeFlashControl");

  // Resizing the player window must resize the control with one SetObjectRects call in the player
  // window's own coordinates, hence 0,0 rather than 10,20.
  std::wstring log = LogOf([&](PlayerControl&) { MoveWindow(window, 10, 20, 200, 100, TRUE); });
  EXPECT_EQ(log, L"SetObjectRects 0,0,200,100\n");
  RECT controlRect{};
  GetClientRect(control, &controlRect);
  EXPECT_EQ(controlRect.right, 200);
  EXPECT_EQ(controlRect.bottom, 100);
}

TEST_F(ActiveXPlayerTest, KeysForTheControlGoToItsAcceleratorHandling) {
  HWND control = GetWindow(player_->Window(), GW_CHILD);
  ASSERT_NE(control, nullptr);
  MSG tab{control, WM_KEYDOWN, VK_TAB, 0, 0, {}};
  MSG letter{control, WM_KEYDOWN, 'A', 0, 0, {}};
  MSG elsewhere{parent_, WM_KEYDOWN, VK_TAB, 0, 0, {}};
  // Only Tab is consumed. A letter is offered but handed back, and a key for another window is not
  // offered at all.
  EXPECT_EQ(LogOf([&](PlayerControl& player) { EXPECT_TRUE(player.TranslateAccelerator(tab)); }),
            L"TranslateAccelerator 9\n");
  EXPECT_EQ(
      LogOf([&](PlayerControl& player) { EXPECT_FALSE(player.TranslateAccelerator(letter)); }),
      L"TranslateAccelerator 65\n");
  EXPECT_EQ(
      LogOf([&](PlayerControl& player) { EXPECT_FALSE(player.TranslateAccelerator(elsewhere)); }),
      L"");
}

TEST_F(ActiveXPlayerTest, DestroysTheControlCleanly) {
  std::wstring log = LogOf([&](PlayerControl&) { player_.reset(); });
  // Destruction must unadvise events, deactivate, close and clear the client site in this order,
  // leaving no live object and no child window.
  EXPECT_EQ(log,
            L"Unadvise\n"
            L"InPlaceDeactivate\n"
            L"Close\n"
            L"SetClientSite null\n"
            L"destroyed\n");
  EXPECT_EQ(server_->LiveObjects(), 0);
  EXPECT_TRUE(fake_flash::ChildWindows(parent_).empty());
}

TEST_F(ActiveXPlayerTest, ParentDestroyedFirstStillClosesTheControl) {
  std::wstring log = LogOf([&](PlayerControl&) {
    // Destroying the parent also destroys the player's child window, and that alone must tear the
    // control down in the usual order.
    DestroyWindow(parent_);
    parent_ = nullptr;
  });
  EXPECT_EQ(log, L"Unadvise\nInPlaceDeactivate\nClose\nSetClientSite null\ndestroyed\n");
  EXPECT_EQ(server_->LiveObjects(), 0);
  EXPECT_EQ(player_->Window(), nullptr);
  // The player object outlives its window: calls then throw Failure, and the final reset must
  // still be allowed.
  EXPECT_THROW(player_->Play(), Failure);
  player_.reset();
}

TEST(ActiveXPlayerCreation, ReturnsNullForAClassThatIsNotRegistered) {
  ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
  GUID unregistered{};
  ASSERT_EQ(CoCreateGuid(&unregistered), S_OK);
  HWND parent = fake_flash::CreateHostWindow(kWidth, kHeight);
  ASSERT_NE(parent, nullptr);
  // An unregistered class gives null rather than an exception, and any window made for it is
  // removed.
  EXPECT_EQ(CreateActiveXPlayer(parent, unregistered), nullptr);
  EXPECT_TRUE(fake_flash::ChildWindows(parent).empty()) << "the player's window was left behind";
  DestroyWindow(parent);
  OleUninitialize();
}

}  // namespace
}  // namespace vantrel
