#pragma once
#include <windows.h>

#include <functional>
#include <string>

#include "platform/main_thread.h"

namespace vantrel {

// The program as a whole: its title (the taskbar's name for it), its icon, the hidden window that
// owns the main window, and the message loop, with the hand-off through which worker threads
// reach the main thread; it outlives the main window, so servers stopping at exit can still use it.
class Application {
 public:
  Application();
  ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  HWND Window() const { return window_; }
  HICON Icon() const { return icon_; }

  // Starts as the executable's file name without its extension.
  const std::string& Title() const { return title_; }
  void SetTitle(const std::string& title);

  // The owner window becomes a tool window, so nothing of the program shows on the taskbar.
  void MakeToolWindow();

  // Dispatches the pending messages and returns; a quit request is kept for the main loop.
  void ProcessMessages();
  void Terminate();
  bool Terminated() const { return terminated_; }

  // Runs until the quit request; returns its exit code.
  int Run();

  // Sees every message the loop (and ProcessMessages) takes before it is dispatched; returning
  // true marks the message handled, and it goes no further.
  using MessageFilter = std::function<bool(MSG& msg)>;
  void SetMessageFilter(MessageFilter filter) { filter_ = std::move(filter); }
  // Sees the keyboard messages the filter passed on, before they are translated: the focused
  // control's own accelerator handling (Tab, arrows and Enter inside the control), as OLE
  // containers offer them. Returning true marks the message handled.
  void SetAcceleratorHandler(MessageFilter handler) { accelerators_ = std::move(handler); }

 private:
  // The filter first, then the focused control's accelerators.
  bool Handled(MSG& msg);

  MainThreadHandOff handOff_;
  MessageFilter filter_;
  MessageFilter accelerators_;
  HWND window_ = nullptr;
  HICON icon_ = nullptr;
  std::string title_;
  bool terminated_ = false;
  int exitCode_ = 0;
};

}  // namespace vantrel
