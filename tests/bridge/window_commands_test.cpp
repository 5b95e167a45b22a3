/*
 * Runs window commands against a real top-level window. TestWindow stands in for the main window:
 * it counts close requests and look updates, and exposes the state the commands set. The
 * WindowCommands fixture creates a player on that window and a bridge over the shipped commands.
 * Each test sends "vantrel."-prefixed commands and reads back the window state, tray, look or the
 * window's real rectangle.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>

#include "bridge/command_bridge.h"
#include "bridge/command_registry.h"
#include "bridge/host_window.h"
#include "message_box_watcher.h"
#include "platform/text.h"
#include "player/create_player.h"

namespace vantrel {
namespace {

// A real top-level window standing in for the main window: the commands' flags and requests are
// read back here, where the main window would act on them later (input filter, close sequence).
class TestWindow final : public HostWindow {
 public:
  TestWindow() {
    // Uses the system "STATIC" class, so no window class has to be registered. The window starts
    // at 300 by 200, so the size test's 310 by 220 is a real change.
    window_ = CreateWindowExA(0, "STATIC", "Test", WS_OVERLAPPEDWINDOW, 50, 60, 300, 200, nullptr,
                              nullptr, GetModuleHandleA(nullptr), nullptr);
    tray_ = std::make_unique<TrayIcon>(window_);
  }
  ~TestWindow() {
    // The tray icon is released while its window still exists.
    tray_.reset();
    DestroyWindow(window_);
  }

  HWND Handle() const override { return window_; }
  HWND FocusButton() const override { return window_; }
  HostState& State() override { return state_; }
  Application& App() override { return app_; }
  TrayIcon& Tray() override { return *tray_; }
  LayeredLook& Look() override { return look_; }
  // Counts the calls so tests can check how often a look change was applied.
  void ApplyLayeredLook() override { ++lookApplied; }
  void RequestClose() override { ++closeRequests; }
  void RestoreSettingsStyle() override {}
  void FillPanelWithPlayer() override {}
  void FormResize() override {}
  void FitPlayerToWindow() override {}

  int closeRequests = 0;
  int lookApplied = 0;

 private:
  Application app_;
  HWND window_ = nullptr;
  HostState state_;
  LayeredLook look_;
  std::unique_ptr<TrayIcon> tray_;
};

class WindowCommands : public ::testing::Test {
 protected:
  void Run(const std::string& command, const std::string& args) {
    bridge_.ShockwaveFlash1FSCommand(ToWide("vantrel." + command), ToWide(args));
  }
  HostState& State() { return window_.State(); }

  TestWindow window_;
  // Declared after window_, so the window handle exists when the player and bridge are built, and
  // they are destroyed before the window.
  std::unique_ptr<PlayerControl> player_ = CreatePlayer(window_.Handle());
  CommandBridge bridge_{*player_, window_.Handle(), AllCommands(), &window_};
};

TEST_F(WindowCommands, ExitWithoutArgumentsClosesOnTheMoviesBehalf) {
  const char* const cases[] = {"", "\"now\"", "\"Ask\""};
  for (const char* args : cases) {
    // A fresh window for each case starts its counters and state at zero, while the fixture's
    // player is shared.
    TestWindow window;
    CommandBridge bridge{*player_, window.Handle(), AllCommands(), &window};
    bridge.ShockwaveFlash1FSCommand(L"vantrel.exit", ToWide(args));
    EXPECT_EQ(window.closeRequests, 1) << args;
    EXPECT_TRUE(window.State().EscapePressed) << args;
    EXPECT_TRUE(window.State().ForceClose) << args;
  }
}

TEST_F(WindowCommands, ExitAskClosesOnlyOnOk) {
  struct Case {
    const char* button;
    int closeRequests;
  };
  // Cancel must leave the window open; OK must request one close and set ForceClose.
  for (const Case& c : {Case{"Cancel", 0}, Case{"OK", 1}}) {
    TestWindow window;
    CommandBridge bridge{*player_, window.Handle(), AllCommands(), &window};
    MessageBoxWatcher watcher(c.button, 10000);
    bridge.ShockwaveFlash1FSCommand(L"vantrel.exit", L"\"ask\",\"Leave?\"");
    // The call has already returned, so the confirmation box has certainly been seen and answered.
    const SeenMessageBox seen = watcher.StopAndResult();
    ASSERT_TRUE(seen.found) << c.button;
    EXPECT_EQ(seen.text, "Leave?");
    EXPECT_EQ(window.closeRequests, c.closeRequests) << c.button;
    EXPECT_EQ(window.State().ForceClose, c.closeRequests == 1) << c.button;
  }
}

TEST_F(WindowCommands, FlagsForTheInputFilterAndTheCloseSequence) {
  Run("startdrag", "");
  EXPECT_TRUE(State().DragLeft);
  Run("stopdrag", "");
  EXPECT_FALSE(State().DragLeft);
  Run("keypressexits", "");
  EXPECT_TRUE(State().KeypressExits);
  EXPECT_FALSE(State().MouseMoveExits);
  Run("mousemoveexits", "");
  EXPECT_TRUE(State().MouseMoveExits);
  Run("setexithandler", "\"bye\"");
  EXPECT_EQ(State().ExitHandlerLabel, "bye");
  // An empty quoted label clears the exit handler label.
  Run("setexithandler", "\"\"");
  EXPECT_EQ(State().ExitHandlerLabel, "");
}

TEST_F(WindowCommands, DropVariableNamesStayUntilReplaced) {
  Run("setdnd_multiple", "all");
  Run("setdnd", "\"one\"");
  EXPECT_EQ(State().MultipleDropVariable, "all");
  EXPECT_EQ(State().SingleDropVariable, "one");
  Run("stopdnd", "");
  EXPECT_EQ(State().MultipleDropVariable, "all");
  EXPECT_EQ(State().SingleDropVariable, "one");
  // stopdnd keeps both variable names but leaves the window not accepting dropped files.
  EXPECT_FALSE(GetWindowLongPtrA(window_.Handle(), GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
}

TEST_F(WindowCommands, TrayBalloonKeepsItsLabelWhateverItShows) {
  const char* const kinds[] = {"info", "question", "none"};
  for (const char* kind : kinds) {
    const std::string label = std::string("label-") + kind;
    // Example for "info": "T","text","info","3","label-info"; the last argument is the label the
    // state keeps.
    Run("trayiconballoon", "\"T\",\"text\",\"" + std::string(kind) + "\",\"3\",\"" + label + "\"");
    EXPECT_EQ(State().BalloonLabel, label) << kind;
  }
}

TEST_F(WindowCommands, MinimizeToTrayTakesOnlyTruthWords) {
  Run("minimizetotray", "\"true\"");
  EXPECT_TRUE(window_.Tray().MinimizeToTray());
  Run("minimizetotray", "\"yes\"");
  EXPECT_TRUE(window_.Tray().MinimizeToTray());
  Run("minimizetotray", "\"false\"");
  EXPECT_FALSE(window_.Tray().MinimizeToTray());
}

TEST_F(WindowCommands, AlphaOutsideTheRangeKeepsTheOpacity) {
  Run("alpha", "\"77\"");
  EXPECT_TRUE(window_.Look().alphaBlend);
  EXPECT_EQ(window_.Look().alpha, 77);
  // 256 is out of range, so the opacity stays 77, yet the look is still applied a second time.
  Run("alpha", "\"256\"");
  EXPECT_EQ(window_.Look().alpha, 77);
  EXPECT_EQ(window_.lookApplied, 2);
}

TEST_F(WindowCommands, SizeAndPositionTakeOuterPixels) {
  Run("position", "\"70\",\"80\"");
  Run("size", "\"310\",\"220\"");
  // Shaking after the move and resize must leave the window at the position and size that were
  // set.
  Run("shake", "\"2\"");
  RECT rect{};
  GetWindowRect(window_.Handle(), &rect);
  EXPECT_EQ(rect.left, 70);
  EXPECT_EQ(rect.top, 80);
  EXPECT_EQ(rect.right - rect.left, 310);
  EXPECT_EQ(rect.bottom - rect.top, 220);
}

}  // namespace
}  // namespace vantrel
