#pragma once
#include <windows.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace vantrel {

// What a user sees of a message box of this process, and the button pressed on it.
struct SeenMessageBox {
  bool found = false;
  std::string caption;
  std::string text;
  bool hasIcon = false;
  std::vector<std::string> buttons;  // visible buttons, left to right, without "&"
  std::vector<RECT> buttonRects;     // client coordinates of the box
  RECT client{};
};

// Waits on its own thread for a message box of this process, reads it and presses the button
// with the given text (without "&"), like a user would. An empty button text only reads.
class MessageBoxWatcher {
 public:
  MessageBoxWatcher(std::string press, DWORD timeoutMs);
  ~MessageBoxWatcher();
  // Waits for the watcher to finish and returns what it saw.
  SeenMessageBox Result();
  // Ends the wait and returns what was seen. After a synchronous call has returned, a box it
  // showed has been seen (the call could not return before the box was pressed), so this tells
  // for certain whether the call showed one.
  SeenMessageBox StopAndResult();

 private:
  void Watch();

  std::string press_;
  DWORD timeoutMs_;
  std::atomic<bool> stop_{false};
  SeenMessageBox seen_;
  std::thread thread_;
};

}  // namespace vantrel
