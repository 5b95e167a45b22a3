/*
 * Checks the window commands through a CommandBridge wired to a real player control and a local
 * TestWindow, which records requests in RecordedWindowState and counts close requests and look
 * changes. Each test sends "vantrel." commands with quoted arguments, then reads back the recorded
 * flags, the window's own styles or outer rectangle, or the text and caption of a message box that
 * a MessageBoxWatcher answers. Tests that count closes build a fresh window and bridge for each
 * case so the counts start at zero.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <optional>
#include <string>

#include "bridge/command_bridge.h"
#include "shell/command_registry.h"
#include "bridge/host_window.h"
#include "../../bridge/message_box_watcher.h"
#include "platform/text.h"
#include "player/create_player.h"

namespace vantrel {
namespace {

// What the commands ask of the main window, recorded where the main window would act on it later
// (input filter, close sequence, layered look, tray icon).
struct RecordedWindowState {
  bool EscapePressed = false;
  bool ForceClose = false;
  std::string ExitHandlerLabel;
  bool DragLeft = false;
  bool KeypressExits = false;
  bool MouseMoveExits = false;
  std::string SingleDropVariable;
  std::string MultipleDropVariable;
  std::string BalloonLabel;
  bool NoScale = false;
  bool alphaBlend = false;
  // Starts fully opaque; MakeTranslucent changes it only when given a value.
  BYTE alpha = 255;
  bool colourKeyOn = false;
  COLORREF colourKey = 0;
  bool minimizeToTray = false;
};

// A real top-level window standing in for the main window.
class TestWindow final : public HostWindow {
 public:
  // A STATIC window is enough to give a real handle, frame and title; it is never shown.
  TestWindow() {
    window_ = CreateWindowExA(0, "STATIC", "Test", WS_OVERLAPPEDWINDOW, 50, 60, 300, 200, nullptr,
                              nullptr, GetModuleHandleA(nullptr), nullptr);
  }
  ~TestWindow() { DestroyWindow(window_); }

  HWND Handle() const override { return window_; }
  HWND FocusButton() const override { return window_; }
  RecordedWindowState& State() { return state_; }

  void RequestClose() override { ++closeRequests; }
  // Sets both flags and counts one close request, so the exit tests can tell it apart from a bare
  // RequestClose.
  void CloseOnMovieBehalf() override {
    state_.EscapePressed = true;
    state_.ForceClose = true;
    RequestClose();
  }
  void SetExitHandlerLabel(const std::string& label) override { state_.ExitHandlerLabel = label; }
  // lookApplied counts each call, and an empty opacity keeps the previous alpha.
  void MakeTranslucent(std::optional<BYTE> opacity) override {
    state_.alphaBlend = true;
    if (opacity) state_.alpha = *opacity;
    ++lookApplied;
  }
  void SetColourKeyOn(bool on) override {
    state_.colourKeyOn = on;
    ++lookApplied;
  }
  void SetColourKey(COLORREF colour) override {
    state_.colourKey = colour;
    ++lookApplied;
  }
  void SetNoScale(bool noScale) override { state_.NoScale = noScale; }
  void RestoreSettingsStyle() override {}
  void FillPanelWithPlayer() override {}
  void FormResize() override {}
  void FitPlayerToWindow() override {}
  void SetLeftButtonDrags(bool drags) override { state_.DragLeft = drags; }
  void SetKeypressExits() override { state_.KeypressExits = true; }
  void SetMouseMoveExits() override { state_.MouseMoveExits = true; }
  void SetSingleDropVariable(const std::string& name) override {
    state_.SingleDropVariable = name;
  }
  void SetMultipleDropVariable(const std::string& name) override {
    state_.MultipleDropVariable = name;
  }
  void ShowTrayIcon() override {}
  void HideTrayIcon() override {}
  void ShowTrayBalloon(const std::string&, const std::string&, DWORD, int) override {}
  void SetBalloonLabel(const std::string& label) override { state_.BalloonLabel = label; }
  void SetMinimizeToTray(bool on) override { state_.minimizeToTray = on; }

  int closeRequests = 0;
  int lookApplied = 0;

 private:
  HWND window_ = nullptr;
  RecordedWindowState state_;
};

class WindowCommands : public ::testing::Test {
 protected:
  void Run(const std::string& command, const std::string& args) {
    // Adds the "vantrel." prefix and widens both strings, the form in which the movie's fscommand
    // arrives.
    bridge_.ShockwaveFlash1FSCommand(ToWide("vantrel." + command), ToWide(args));
  }
  RecordedWindowState& State() { return window_.State(); }
  // GetWindowRect gives the outer frame in screen coordinates, so the sizes include the border and
  // title bar.
  void ExpectOuterRect(int left, int top, int width, int height) {
    RECT rect{};
    GetWindowRect(window_.Handle(), &rect);
    EXPECT_EQ(rect.left, left);
    EXPECT_EQ(rect.top, top);
    EXPECT_EQ(rect.right - rect.left, width);
    EXPECT_EQ(rect.bottom - rect.top, height);
  }

  TestWindow window_;
  // Made after window_, whose handle it needs, and before bridge_, which holds it.
  std::unique_ptr<PlayerControl> player_ = CreatePlayer(window_.Handle());
  CommandBridge bridge_{*player_, window_.Handle(), AllCommands(), &window_};
};

TEST_F(WindowCommands, ExitWithoutArgumentsClosesOnTheMoviesBehalf) {
  // With no argument, with "now", and even with a lone "Ask", exit closes at once without a box.
  const char* const cases[] = {"", "\"now\"", "\"Ask\""};
  for (const char* args : cases) {
    // A fresh window and bridge per case keep closeRequests from adding up across cases.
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
  // Cancel leaves the window open with ForceClose unset; OK gives exactly one forced close.
  for (const Case& c : {Case{"Cancel", 0}, Case{"OK", 1}}) {
    TestWindow window;
    CommandBridge bridge{*player_, window.Handle(), AllCommands(), &window};
    // Started before the command so that the confirmation box is found and answered with this
    // case's button.
    MessageBoxWatcher watcher(c.button, 10000);
    bridge.ShockwaveFlash1FSCommand(L"vantrel.exit", L"\"ask\",\"Leave?\"");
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
  // An empty label clears the handler.
  Run("setexithandler", "\"\"");
  EXPECT_EQ(State().ExitHandlerLabel, "");
}

TEST_F(WindowCommands, DropVariableNamesStayUntilReplaced) {
  // An unquoted argument is still taken as the name.
  Run("setdnd_multiple", "all");
  Run("setdnd", "\"one\"");
  EXPECT_EQ(State().MultipleDropVariable, "all");
  EXPECT_EQ(State().SingleDropVariable, "one");
  // stopdnd leaves both names in place, but the window must not accept dropped files afterwards.
  Run("stopdnd", "");
  EXPECT_EQ(State().MultipleDropVariable, "all");
  EXPECT_EQ(State().SingleDropVariable, "one");
  EXPECT_FALSE(GetWindowLongPtrA(window_.Handle(), GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
}

TEST_F(WindowCommands, TrayBalloonKeepsItsLabelWhateverItShows) {
  const char* const kinds[] = {"info", "question", "none"};
  for (const char* kind : kinds) {
    const std::string label = std::string("label-") + kind;
    // Arguments are title, text, kind, a number and the label; the label is stored whatever the
    // kind.
    Run("trayiconballoon", "\"T\",\"text\",\"" + std::string(kind) + "\",\"3\",\"" + label + "\"");
    EXPECT_EQ(State().BalloonLabel, label) << kind;
  }
}

TEST_F(WindowCommands, MinimizeToTrayTakesOnlyTruthWords) {
  Run("minimizetotray", "\"true\"");
  EXPECT_TRUE(State().minimizeToTray);
  // "yes" counts as true, as "true" does.
  Run("minimizetotray", "\"yes\"");
  EXPECT_TRUE(State().minimizeToTray);
  Run("minimizetotray", "\"false\"");
  EXPECT_FALSE(State().minimizeToTray);
}

TEST_F(WindowCommands, AlphaOutsideTheRangeKeepsTheOpacity) {
  Run("alpha", "\"77\"");
  EXPECT_TRUE(State().alphaBlend);
  EXPECT_EQ(State().alpha, 77);
  // 256 does not fit a byte, so the opacity stays 77, while lookApplied reaching 2 shows that this
  // call still applied the look once.
  Run("alpha", "\"256\"");
  EXPECT_EQ(State().alpha, 77);
  EXPECT_EQ(window_.lookApplied, 2);
}

TEST_F(WindowCommands, SizeAndPositionTakeOuterPixels) {
  Run("position", "\"70\",\"80\"");
  Run("size", "\"310\",\"220\"");
  // A shake ends where it began, so the rectangle is still the one set by position and size.
  Run("shake", "\"2\"");
  ExpectOuterRect(70, 80, 310, 220);
}

// The boxes carry the window's caption as it is now, after setwindowtitle too.
TEST_F(WindowCommands, BoxesCarryTheWindowsCurrentTitle) {
  struct Case {
    const char* command;
    const char* args;
    const char* button;
  };
  // Set before the boxes appear, so they must read the title as it is when they show.
  Run("setwindowtitle", "\"Renamed window\"");
  for (const Case& c : {Case{"exit", "\"ask\",\"Leave?\"", "Cancel"},
                        Case{"alpha", "\"half\"", "OK"}}) {
    MessageBoxWatcher watcher(c.button, 10000);
    Run(c.command, c.args);
    const SeenMessageBox seen = watcher.StopAndResult();
    ASSERT_TRUE(seen.found) << c.command;
    EXPECT_EQ(seen.caption, "Renamed window") << c.command;
  }
}

// Each value takes effect as it is read: a bad second value leaves the first one applied.
TEST_F(WindowCommands, SizeAndPositionApplyTheFirstValueBeforeReadingTheSecond) {
  Run("position", "\"70\",\"80\"");
  Run("size", "\"310\",\"220\"");
  Run("traperrors", "");
  // Left becomes 90 before "high" fails, so top stays 80; the same way, width becomes 330 and
  // height stays 220.
  Run("position", "\"90\",\"high\"");
  Run("size", "\"330\",\"tall\"");
  ExpectOuterRect(90, 80, 330, 220);
}

}  // namespace
}  // namespace vantrel
