/*
 * Tests the dialog commands by sending them through CommandBridge as the player would, with a
 * TestWindow as the main window and a StandInPlayer holding the variables that the commands write.
 * Message boxes and the tips box are modal, so Run does not return until they close. Each test
 * therefore starts a MessageBoxWatcher or a TipsBoxUser thread before Run; it finds the box,
 * records what it shows and presses a button, and the test reads what it saw afterwards.
 */
#include <gtest/gtest.h>
#include <windows.h>
// Needs the types of windows.h.
#include <commctrl.h>

#include <string>
#include <thread>
#include <vector>

#include "../../bridge/message_box_watcher.h"
#include "bridge/command_bridge.h"
#include "platform/text.h"
#include "shell/command_registry.h"
#include "stand_in_window.h"
#include "support/stand_in_player.h"

namespace vantrel {
namespace {

class DialogCommands : public ::testing::Test {
 protected:
  void Run(const std::string& command, const std::string& args = "") {
    // Commands go in with the "vantrel." prefix, converted along with the arguments to wide text
    // for the bridge.
    bridge_.ShockwaveFlash1FSCommand(ToWide("vantrel." + command), ToWide(args));
  }
  std::string Variable(const std::wstring& name) {
    const auto found = player_.variables.find(name);
    // "(unset)" marks a variable that the command never wrote.
    return found == player_.variables.end() ? "(unset)" : ToAnsi(found->second);
  }

  TestWindow window_;
  StandInPlayer player_;
  // Declared after window_ and player_, so both are constructed before the bridge is built from
  // them.
  CommandBridge bridge_{player_, window_.Handle(), AllCommands(), &window_};
};

TEST_F(DialogCommands, PromptAdvShowsItsKindAndTellsWhetherOkWasPressed) {
  struct Case {
    const char* kind;
    const char* caption;
    bool icon;
    const char* button;
    const char* result;
  };
  // Each kind chooses the caption and whether there is an icon; "empty" has no icon and takes the
  // main window's title; every kind offers OK and Cancel, and answer is true only for OK.
  const Case cases[] = {
      {"alert", "Warning", true, "OK", "true"},
      {"error", "Error", true, "Cancel", "false"},
      {"info", "Information", true, "OK", "true"},
      {"confirm", "Confirm", true, "Cancel", "false"},
      {"empty", TestWindow::kTitle, false, "OK", "true"},
  };
  for (const Case& c : cases) {
    // Created before Run, since Run blocks while the box is open.
    MessageBoxWatcher watcher(c.button, 10000);
    Run("prompt_adv", std::string("\"Go on?\",\"") + c.kind + "\",answer");
    const SeenMessageBox seen = watcher.StopAndResult();
    ASSERT_TRUE(seen.found) << c.kind;
    EXPECT_EQ(seen.caption, c.caption) << c.kind;
    EXPECT_EQ(seen.text, "Go on?") << c.kind;
    EXPECT_EQ(seen.hasIcon, c.icon) << c.kind;
    EXPECT_EQ(seen.buttons, (std::vector<std::string>{"OK", "Cancel"})) << c.kind;
    EXPECT_EQ(Variable(L"answer"), c.result) << c.kind;
  }
}

TEST_F(DialogCommands, PromptAdvOfAnotherKindShowsAndWritesNothing) {
  player_.variables[L"answer"] = L"before";
  MessageBoxWatcher watcher("OK", 10000);
  // A kind outside the list, here "Info" where "info" is known, shows no box and leaves answer as
  // it was.
  Run("prompt_adv", "\"Go on?\",\"Info\",answer");
  EXPECT_FALSE(watcher.StopAndResult().found);
  EXPECT_EQ(Variable(L"answer"), "before");
}

TEST_F(DialogCommands, PromptIsAPlainBoxWithTheProgramsTitle) {
  MessageBoxWatcher watcher("OK", 10000);
  // prompt offers only OK, with no icon and the main window's title.
  Run("prompt", "\"Hello\"");
  const SeenMessageBox seen = watcher.StopAndResult();
  ASSERT_TRUE(seen.found);
  EXPECT_EQ(seen.caption, TestWindow::kTitle);
  EXPECT_EQ(seen.text, "Hello");
  EXPECT_FALSE(seen.hasIcon);
  EXPECT_EQ(seen.buttons, std::vector<std::string>{"OK"});
}

// Wine answers SB_GETTEXT for part 0 only, which in simple mode holds the simple text.
std::string SimpleText(HWND bar) {
  char text[256] = {};
  SendMessageA(bar, SB_GETTEXTA, 0, reinterpret_cast<LPARAM>(text));
  return text;
}

TEST_F(DialogCommands, StatusBarTextGoesToTheLatestBar) {
  // Before any status bar exists the command shows a box with a message, which the watcher
  // dismisses with Ignore.
  MessageBoxWatcher watcher("Ignore", 10000);
  Run("statusbartext", "\"too early\"");
  EXPECT_NE(watcher.StopAndResult().text.find("There is no status bar yet"), std::string::npos);
  // Each statusbar adds a new bar to window_.statusBars, and statusbartext sets the simple-mode
  // text of the latest one, leaving older bars as they were.
  Run("statusbar");
  Run("statusbartext", "\"first\"");
  Run("statusbar");
  Run("statusbartext", "\"second\"");
  ASSERT_EQ(window_.statusBars.size(), 2u);
  for (HWND bar : window_.statusBars) EXPECT_TRUE(SendMessageA(bar, SB_ISSIMPLE, 0, 0));
  EXPECT_EQ(SimpleText(window_.statusBars[0]), "first");
  EXPECT_EQ(SimpleText(window_.statusBars[1]), "second");
}

// Works the tips box as a user would, from another thread: reads the tip after each "Next Tip",
// clicks the check box when asked, and closes the box.
class TipsBoxUser {
 public:
  // The thread starts in the constructor, so the object must exist before Run blocks on the box;
  // the destructor joins it, so the thread never outlives the object.
  TipsBoxUser(int nextTips, bool clickCheckBox)
      : thread_([=, this] { Use(nextTips, clickCheckBox); }) {}
  ~TipsBoxUser() { Wait(); }
  void Wait() {
    if (thread_.joinable()) thread_.join();
  }

  // Filled by the worker thread, so read only after Wait has joined it.
  std::vector<std::string> tips;
  bool checkedAtFirst = false;

 private:
  void Use(int nextTips, bool clickCheckBox) {
    HWND box = nullptr;
    // Polls every 20 ms, for at most 10000 ms in all, for a standard dialog with the box's
    // caption; if none appears the thread ends and tips stays empty.
    for (int waited = 0; !box && waited < 10000; waited += 20) {
      box = FindWindowA("#32770", "Tips and Tricks");
      if (!box) Sleep(20);
    }
    if (!box) return;
    // Answered once the box waits in its message loop, after it has opened.
    SendMessageA(box, WM_NULL, 0, 0);
    // Buttons are found by their exact text, mnemonic ampersand included.
    HWND check = Button(box, "&Show Tips on startup");
    checkedAtFirst = SendMessageA(check, BM_GETCHECK, 0, 0) == BST_CHECKED;
    tips.push_back(TipText(box));
    for (int i = 0; i < nextTips; ++i) {
      // SendMessageA waits until the click is handled, so the next tip is in place before TipText
      // reads it.
      SendMessageA(Button(box, "&Next Tip"), BM_CLICK, 0, 0);
      tips.push_back(TipText(box));
    }
    if (clickCheckBox) SendMessageA(check, BM_CLICK, 0, 0);
    SendMessageA(Button(box, "&Close"), BM_CLICK, 0, 0);
  }
  static HWND Button(HWND box, const char* text) {
    return FindWindowExA(box, nullptr, "Button", text);
  }
  // The tip is the static text below the heading.
  static std::string TipText(HWND box) {
    // The tip is the next Static control after the heading in the box's child order.
    HWND heading = FindWindowExA(box, nullptr, "Static", "Did you know...");
    HWND tip = FindWindowExA(box, heading, "Static", nullptr);
    char text[256] = {};
    GetWindowTextA(tip, text, sizeof text);
    return text;
  }

  std::thread thread_;
};

TEST_F(DialogCommands, ShowTipsShowsOneTipAtATimeAndKeepsItsCheckBox) {
  {
    // Three Next Tip clicks over three tips come back round to the first; the box opens checked,
    // and the click clears it, so show ends false.
    TipsBoxUser user(3, true);
    Run("showtips", "\"one;two;three\",show");
    user.Wait();
    EXPECT_TRUE(user.checkedAtFirst);
    EXPECT_EQ(user.tips, (std::vector<std::string>{"one", "two", "three", "one"}));
  }
  EXPECT_EQ(Variable(L"show"), "false");
  {
    // The box now opens unchecked, as the first run left it, and closing without a click keeps
    // show false.
    TipsBoxUser user(0, false);
    Run("showtips", "\"only\",show");
    user.Wait();
    EXPECT_FALSE(user.checkedAtFirst);
  }
  EXPECT_EQ(Variable(L"show"), "false");
}

}  // namespace
}  // namespace vantrel
