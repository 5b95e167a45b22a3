/*
 * Tests ThreadWindowsDisabled, which disables the calling thread's enabled top-level windows for
 * its lifetime and re-enables only those windows when destroyed.
 */
#include "platform/thread_windows.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

struct TopLevelWindow {
  TopLevelWindow() {
    // With no parent, this is a top-level window of the test thread; the destructor destroys it.
    handle = CreateWindowExW(0, L"STATIC", L"", WS_OVERLAPPEDWINDOW, 0, 0, 10, 10, nullptr,
                             nullptr, GetModuleHandleW(nullptr), nullptr);
  }
  ~TopLevelWindow() { DestroyWindow(handle); }
  HWND handle;
};

TEST(ThreadWindowsDisabled, DisablesTheThreadsWindowsAndEnablesThemAfterwards) {
  TopLevelWindow first, second;
  ASSERT_TRUE(first.handle && second.handle);
  {
    ThreadWindowsDisabled disabled;
    EXPECT_FALSE(IsWindowEnabled(first.handle));
    EXPECT_FALSE(IsWindowEnabled(second.handle));
  }
  EXPECT_TRUE(IsWindowEnabled(first.handle));
  EXPECT_TRUE(IsWindowEnabled(second.handle));
}

TEST(ThreadWindowsDisabled, LeavesAWindowDisabledBeforeDisabled) {
  TopLevelWindow enabled, disabledBefore;
  EnableWindow(disabledBefore.handle, FALSE);
  { ThreadWindowsDisabled disabled; }
  EXPECT_TRUE(IsWindowEnabled(enabled.handle));
  // Re-enabling touches only the windows it disabled, so a window already disabled stays disabled.
  EXPECT_FALSE(IsWindowEnabled(disabledBefore.handle));
}

}  // namespace
}  // namespace vantrel
