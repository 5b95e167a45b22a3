#pragma once
#include <windows.h>

#include <vector>

namespace vantrel {

// Disables every enabled top-level window of the calling thread for its lifetime and enables
// them again afterwards, as a modal call into another program needs: the user cannot reach the
// program's windows while that program's window is up. Windows disabled before stay disabled.
class ThreadWindowsDisabled {
 public:
  ThreadWindowsDisabled();
  ~ThreadWindowsDisabled();
  ThreadWindowsDisabled(const ThreadWindowsDisabled&) = delete;
  ThreadWindowsDisabled& operator=(const ThreadWindowsDisabled&) = delete;

 private:
  std::vector<HWND> disabled_;
};

}  // namespace vantrel
