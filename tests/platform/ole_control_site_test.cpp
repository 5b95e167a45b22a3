// The OLE control site, hosting a stand-in for the Flash control (tests/support/fake_flash),
// because no real ActiveX control of a known behaviour can be installed here.
#include "platform/ole_control_site.h"

#include <gtest/gtest.h>
#include <ole2.h>
#include <olectl.h>

#include <memory>
#include <string>
#include <vector>

#include "../support/fake_flash/fake_flash_server.h"
#include "platform/dispatch.h"

namespace vantrel {
namespace {

using Microsoft::WRL::ComPtr;

// The event interface id that these tests pass to ConnectEvents.
constexpr IID kFlashEvents = {
    0xD27CDB6D, 0xAE6D, 0x11CF, {0x96, 0xB8, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
// Left 10, top 20, right 210, bottom 170: a 200 by 150 control in the parent's client area.
constexpr RECT kBounds = {10, 20, 210, 170};

class OleControlSiteTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
    server_ = std::make_unique<fake_flash::Server>();
    ASSERT_TRUE(server_->Ready()) << "fake_flash.dll must lie beside the test program";
    parent_ = fake_flash::CreateHostWindow(400, 300);
    ASSERT_NE(parent_, nullptr);
    // Create makes the control, gives it this site as its client site and activates it in place
    // inside parent_ at kBounds.
    site_ = OleControlSite::Create(parent_, kBounds, server_->Clsid());
  }
  void TearDown() override {
    // The site is destroyed before its parent window, and both go before the server and OLE.
    site_.reset();
    if (parent_) DestroyWindow(parent_);
    server_.reset();
    OleUninitialize();
  }

  // The site as the control sees it.
  ComPtr<IOleClientSite> ClientSite() {
    ComPtr<IOleObject> object;
    // The control's IOleObject returns the client site it was handed, so tests see the site as the
    // control sees it.
    EXPECT_EQ(site_->Object()->QueryInterface(IID_PPV_ARGS(&object)), S_OK);
    ComPtr<IOleClientSite> clientSite;
    EXPECT_EQ(object->GetClientSite(&clientSite), S_OK);
    return clientSite;
  }

  std::unique_ptr<fake_flash::Server> server_;
  HWND parent_ = nullptr;
  std::unique_ptr<OleControlSite> site_;
};

TEST_F(OleControlSiteTest, ActivatesTheControlInPlaceInItsRectangle) {
  HWND control = site_->Window();
  ASSERT_NE(control, nullptr);
  EXPECT_EQ(GetParent(control), parent_);
  EXPECT_EQ(site_->Parent(), parent_);
  RECT placed{};
  GetWindowRect(control, &placed);
  // GetWindowRect gives screen coordinates. Mapping its two corners into the parent's client area
  // makes the rectangle comparable with kBounds.
  MapWindowPoints(nullptr, parent_, reinterpret_cast<POINT*>(&placed), 2);
  EXPECT_TRUE(EqualRect(&placed, &kBounds));
  // The log shows that in-place activation gave the control this rectangle and a frame.
  EXPECT_NE(server_->Log().find(L"in place 10,20,210,170 with frame\n"), std::wstring::npos);
  EXPECT_NE(site_->Dispatch(), nullptr);
}

TEST_F(OleControlSiteTest, AnswersTheInterfacesControlsAskFor) {
  ComPtr<IOleClientSite> clientSite = ClientSite();
  ASSERT_NE(clientSite, nullptr);
  const std::pair<const char*, IID> interfaces[] = {
      {"IOleInPlaceSite", IID_IOleInPlaceSite},
      {"IOleInPlaceSiteEx", IID_IOleInPlaceSiteEx},
      {"IOleControlSite", IID_IOleControlSite},
      {"IOleInPlaceFrame", IID_IOleInPlaceFrame},
      {"IOleInPlaceUIWindow", IID_IOleInPlaceUIWindow},
      {"IDispatch", IID_IDispatch},
  };
  for (const auto& [name, iid] : interfaces) {
    ComPtr<IUnknown> answer;
    EXPECT_EQ(clientSite->QueryInterface(iid, reinterpret_cast<void**>(answer.GetAddressOf())),
              S_OK)
        << name;
  }
}

TEST_F(OleControlSiteTest, AnswersAmbientProperties) {
  ComPtr<IDispatch> ambient;
  // Ambient properties are read through the client site's IDispatch.
  ASSERT_EQ(ClientSite().As(&ambient), S_OK);
  struct Case {
    const char* name;
    DISPID id;
    bool value;
  };
  const Case cases[] = {
      {"UserMode", DISPID_AMBIENT_USERMODE, true},
      {"UIDead", DISPID_AMBIENT_UIDEAD, false},
      {"ShowHatching", DISPID_AMBIENT_SHOWHATCHING, false},
      {"ShowGrabHandles", DISPID_AMBIENT_SHOWGRABHANDLES, false},
      {"MessageReflect", DISPID_AMBIENT_MESSAGEREFLECT, false},
  };
  for (const auto& c : cases) {
    Variant value = GetProperty(ambient.Get(), c.id);
    // The type must be VT_BOOL, not just a value that converts to true or false.
    EXPECT_EQ(value.Type(), VT_BOOL) << c.name;
    EXPECT_EQ(value.ToBool(), c.value) << c.name;
  }
  try {
    // A property the site does not keep must raise DISP_E_MEMBERNOTFOUND rather than answer with a
    // default.
    GetProperty(ambient.Get(), DISPID_AMBIENT_FONT);
    ADD_FAILURE() << "an ambient property the site does not keep was answered";
  } catch (const ComError& failure) {
    EXPECT_EQ(failure.Result(), DISP_E_MEMBERNOTFOUND);
  }
}

TEST_F(OleControlSiteTest, SetBoundsMovesTheControl) {
  const RECT moved = {0, 0, 320, 240};
  site_->SetBounds(moved);
  // Bounds reports the new rectangle, and the control window's client area takes its size.
  RECT bounds = site_->Bounds();
  EXPECT_TRUE(EqualRect(&bounds, &moved));
  RECT client{};
  GetClientRect(site_->Window(), &client);
  EXPECT_EQ(client.right, 320);
  EXPECT_EQ(client.bottom, 240);
}

TEST_F(OleControlSiteTest, ForwardsEventsWithTheirArguments) {
  std::vector<std::wstring> seen;
  site_->ConnectEvents(kFlashEvents, [&](DISPID id, const DISPPARAMS& params) {
    std::wstring line = std::to_wstring(id);
    // DISPPARAMS holds arguments last-first, so counting down from cArgs restores their order. The
    // event's arguments are read as BSTRs.
    for (UINT i = params.cArgs; i-- > 0;) line += L" " + std::wstring(params.rgvarg[i].bstrVal);
    seen.push_back(line);
  });
  IDispatch* control = site_->Dispatch();
  CallMethod(control, fake_flash::kSetVariable, {fake_flash::kCommandVariable, L"cmd"});
  CallMethod(control, fake_flash::kSetVariable, {fake_flash::kArgsVariable, L"a,b"});
  // Setting the command and args variables and then calling Play makes the control fire one event.
  // The line is the event's DISPID followed by its two arguments.
  CallMethod(control, fake_flash::kPlay);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0], L"150 cmd a,b");
}

TEST_F(OleControlSiteTest, AFailingHandlerDoesNotUnwindThroughTheControl) {
  site_->ConnectEvents(kFlashEvents,
                       [](DISPID, const DISPPARAMS&) { throw Failure("handler failed"); });
  IDispatch* control = site_->Dispatch();
  CallMethod(control, fake_flash::kSetVariable, {fake_flash::kCommandVariable, L"cmd"});
  // The handler's Failure must be stopped at the site, so Play still returns normally to its
  // caller.
  EXPECT_NO_THROW(CallMethod(control, fake_flash::kPlay));
}

TEST_F(OleControlSiteTest, RefusesAnEventInterfaceTheControlLacks) {
  try {
    // The control has no connection point for this interface, so connecting fails with
    // CONNECT_E_NOCONNECTION.
    site_->ConnectEvents(IID_IPropertyNotifySink, [](DISPID, const DISPPARAMS&) {});
    ADD_FAILURE() << "connected to an interface the control has no connection point for";
  } catch (const ComError& failure) {
    EXPECT_EQ(failure.Result(), CONNECT_E_NOCONNECTION);
  }
}

TEST_F(OleControlSiteTest, DoVerbReachesTheControl) {
  site_->DoVerb(OLEIVERB_HIDE);
  EXPECT_FALSE(IsWindowVisible(site_->Window()));
  // OLEIVERB_HIDE reaches the control as verb -3 and hides its window.
  EXPECT_NE(server_->Log().find(L"DoVerb -3\n"), std::wstring::npos);
}

TEST_F(OleControlSiteTest, OffersKeysForTheControlToItsAcceleratorHandling) {
  struct Case {
    const char* what;
    HWND window;
    UINT message;
    WPARAM key;
    bool consumed;
    std::wstring log;
  };
  HWND control = site_->Window();
  // 9 and 65 are the key codes of Tab and 'A'. Only key messages addressed to the control's window
  // are offered to it, and only Tab is consumed.
  const Case cases[] = {
      {"Tab to the control", control, WM_KEYDOWN, VK_TAB, true, L"TranslateAccelerator 9\n"},
      {"a letter to the control", control, WM_KEYDOWN, 'A', false, L"TranslateAccelerator 65\n"},
      {"a key to another window", parent_, WM_KEYDOWN, VK_TAB, false, L""},
      {"not a key", control, WM_LBUTTONDOWN, 0, false, L""},
  };
  for (const auto& c : cases) {
    // Cleared for each case so that each log holds only that message's calls.
    server_->ClearLog();
    MSG message{c.window, c.message, c.key, 0, 0, {}};
    EXPECT_EQ(site_->TranslateAccelerator(message), c.consumed) << c.what;
    EXPECT_EQ(server_->Log(), c.log) << c.what;
  }
}

TEST_F(OleControlSiteTest, DestroyReleasesEverythingAndMayRunTwice) {
  site_->ConnectEvents(kFlashEvents, [](DISPID, const DISPPARAMS&) {});
  server_->ClearLog();
  site_->Destroy();
  // Teardown runs in this order: events unadvised, in-place deactivated, closed, client site
  // cleared, and then the object destroyed.
  EXPECT_EQ(server_->Log(), L"Unadvise\nInPlaceDeactivate\nClose\nSetClientSite null\ndestroyed\n");
  EXPECT_EQ(server_->LiveObjects(), 0);
  EXPECT_EQ(site_->Window(), nullptr);
  EXPECT_EQ(site_->Dispatch(), nullptr);
  MSG tab{parent_, WM_KEYDOWN, VK_TAB, 0, 0, {}};
  // After Destroy, the site offers no keys to a control.
  EXPECT_FALSE(site_->TranslateAccelerator(tab));
  EXPECT_TRUE(fake_flash::ChildWindows(parent_).empty());
  server_->ClearLog();
  site_->Destroy();
  // A second Destroy finds nothing left and makes no calls.
  EXPECT_EQ(server_->Log(), L"");
}

TEST(OleControlSiteCreation, FailsWithClassNotRegistered) {
  ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
  GUID unregistered{};
  // A freshly made GUID belongs to no registered class, so creation must fail with
  // REGDB_E_CLASSNOTREG and a message.
  ASSERT_EQ(CoCreateGuid(&unregistered), S_OK);
  HWND parent = fake_flash::CreateHostWindow(100, 100);
  try {
    OleControlSite::Create(parent, kBounds, unregistered);
    ADD_FAILURE() << "created a control of an unregistered class";
  } catch (const ComError& failure) {
    EXPECT_EQ(failure.Result(), REGDB_E_CLASSNOTREG);
    EXPECT_FALSE(failure.message().empty());
  }
  DestroyWindow(parent);
  OleUninitialize();
}

}  // namespace
}  // namespace vantrel
