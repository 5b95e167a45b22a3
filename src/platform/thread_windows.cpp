/*
 * The constructor collects only the thread's windows that are enabled at that moment and disables
 * them. The destructor enables just those again, skipping any destroyed in the meantime.
 */
#include "platform/thread_windows.h"

namespace vantrel {
namespace {

BOOL CALLBACK CollectEnabled(HWND window, LPARAM windows) {
  if (IsWindowEnabled(window)) reinterpret_cast<std::vector<HWND>*>(windows)->push_back(window);
  return TRUE;
}

}  // namespace

ThreadWindowsDisabled::ThreadWindowsDisabled() {
  EnumThreadWindows(GetCurrentThreadId(), CollectEnabled, reinterpret_cast<LPARAM>(&disabled_));
  for (HWND window : disabled_) EnableWindow(window, FALSE);
}

ThreadWindowsDisabled::~ThreadWindowsDisabled() {
  for (HWND window : disabled_) {
    if (IsWindow(window)) EnableWindow(window, TRUE);
  }
}

}  // namespace vantrel
