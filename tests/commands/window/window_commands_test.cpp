#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <optional>
#include <string>

#include "../../bridge/message_box_watcher.h"
#include "bridge/command_bridge.h"
#include "bridge/host_window.h"
#include "platform/text.h"
#include "player/create_player.h"
#include "shell/command_registry.h"
#include "stand_in_window.h"

namespace vantrel {
namespace {

class WindowCommands : public ::testing::Test {
 protected:
  void Run(const std::string& command, const std::string& args) {
    bridge_.ShockwaveFlash1FSCommand(ToWide("vantrel." + command), ToWide(args));
  }
  RecordedWindowState& State() { return window_.State(); }
  void ExpectOuterRect(int left, int top, int width, int height) {
    RECT rect{};
    GetWindowRect(window_.Handle(), &rect);
    EXPECT_EQ(rect.left, left);
    EXPECT_EQ(rect.top, top);
    EXPECT_EQ(rect.right - rect.left, width);
    EXPECT_EQ(rect.bottom - rect.top, height);
  }

  TestWindow window_;
  std::unique_ptr<PlayerControl> player_ = CreatePlayer(window_.Handle());
  CommandBridge bridge_{*player_, window_.Handle(), AllCommands(), &window_};
};

TEST_F(WindowCommands, ExitWithoutArgumentsClosesOnTheMoviesBehalf) {
  const char* const cases[] = {"", "\"now\"", "\"Ask\""};
  for (const char* args : cases) {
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
  for (const Case& c : {Case{"Cancel", 0}, Case{"OK", 1}}) {
    TestWindow window;
    CommandBridge bridge{*player_, window.Handle(), AllCommands(), &window};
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
  EXPECT_FALSE(GetWindowLongPtrA(window_.Handle(), GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
}

TEST_F(WindowCommands, TrayBalloonKeepsItsLabelWhateverItShows) {
  const char* const kinds[] = {"info", "question", "none"};
  for (const char* kind : kinds) {
    const std::string label = std::string("label-") + kind;
    Run("trayiconballoon", "\"T\",\"text\",\"" + std::string(kind) + "\",\"3\",\"" + label + "\"");
    EXPECT_EQ(State().BalloonLabel, label) << kind;
  }
}

TEST_F(WindowCommands, MinimizeToTrayTakesOnlyTruthWords) {
  Run("minimizetotray", "\"true\"");
  EXPECT_TRUE(State().minimizeToTray);
  Run("minimizetotray", "\"yes\"");
  EXPECT_TRUE(State().minimizeToTray);
  Run("minimizetotray", "\"false\"");
  EXPECT_FALSE(State().minimizeToTray);
}

TEST_F(WindowCommands, AlphaOutsideTheRangeKeepsTheOpacity) {
  Run("alpha", "\"77\"");
  EXPECT_TRUE(State().alphaBlend);
  EXPECT_EQ(State().alpha, 77);
  Run("alpha", "\"256\"");
  EXPECT_EQ(State().alpha, 77);
  EXPECT_EQ(window_.lookApplied, 2);
}

TEST_F(WindowCommands, SizeAndPositionTakeOuterPixels) {
  Run("position", "\"70\",\"80\"");
  Run("size", "\"310\",\"220\"");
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
  Run("setwindowtitle", "\"Renamed window\"");
  for (const Case& c :
       {Case{"exit", "\"ask\",\"Leave?\"", "Cancel"}, Case{"alpha", "\"half\"", "OK"}}) {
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
  Run("position", "\"90\",\"high\"");
  Run("size", "\"330\",\"tall\"");
  ExpectOuterRect(90, 80, 330, 220);
}

}  // namespace
}  // namespace vantrel
