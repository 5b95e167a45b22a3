/*
 * Checks the Abort/Ignore box shown by CommandErrorReport: its caption, text, icon, button order
 * and choice, the placement of the buttons, and that ordinary message boxes keep their own buttons
 * afterwards.
 */
#include "bridge/error_report.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "message_box_watcher.h"

namespace vantrel {
namespace {

TEST(CommandErrorReport, HasExactlyAbortAndIgnore) {
  for (const char* press : {"Ignore", "Abort"}) {
    MessageBoxWatcher watcher(press, 10000);
    const ErrorChoice choice = CommandErrorReport(nullptr, "Vantrel Pro Error Handler\r\rline");
    const SeenMessageBox seen = watcher.Result();
    ASSERT_TRUE(seen.found) << press;
    // The returned choice must match the button the watcher pressed.
    EXPECT_EQ(choice, std::string(press) == "Abort" ? ErrorChoice::kAbort : ErrorChoice::kIgnore);
    EXPECT_EQ(seen.caption, kErrorReportCaption);
    EXPECT_EQ(seen.text, "Vantrel Pro Error Handler\r\rline");
    EXPECT_TRUE(seen.hasIcon);
    ASSERT_EQ(seen.buttons, (std::vector<std::string>{"Abort", "Ignore"}));
  }
}

TEST(CommandErrorReport, ButtonsSitSideBySideInsideTheBox) {
  MessageBoxWatcher watcher("Ignore", 10000);
  CommandErrorReport(nullptr, "A somewhat longer text, so that the box is wider than its buttons.");
  const SeenMessageBox seen = watcher.Result();
  ASSERT_EQ(seen.buttonRects.size(), 2u);
  const RECT& abort = seen.buttonRects[0];
  const RECT& ignore = seen.buttonRects[1];
  EXPECT_LT(abort.right, ignore.left);
  EXPECT_EQ(abort.top, ignore.top);
  EXPECT_GE(abort.left, seen.client.left);
  EXPECT_LE(ignore.right, seen.client.right);
  // Centred like the system's buttons, or right-aligned where the system aligns them so.
  const int leftMargin = abort.left - seen.client.left;
  const int rightMargin = seen.client.right - ignore.right;
  // A difference of up to 2 pixels counts as centred; otherwise, the buttons must sit nearer the
  // right edge.
  EXPECT_TRUE(std::abs(leftMargin - rightMargin) <= 2 || rightMargin < leftMargin)
      << leftMargin << " left, " << rightMargin << " right";
}

TEST(CommandErrorReport, LeavesNoHookBehind) {
  {
    MessageBoxWatcher watcher("Ignore", 10000);
    CommandErrorReport(nullptr, "first");
  }
  // A plain Abort/Retry/Ignore box afterwards keeps its three buttons.
  MessageBoxWatcher watcher("Retry", 10000);
  // If a hook were still installed, it would change the buttons of this box as well.
  MessageBoxA(nullptr, "plain", "Plain", MB_ABORTRETRYIGNORE);
  EXPECT_EQ(watcher.Result().buttons, (std::vector<std::string>{"Abort", "Retry", "Ignore"}));
}

}  // namespace
}  // namespace vantrel
