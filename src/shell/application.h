#pragma once
#include <windows.h>

#include <string>

namespace vantrel {

// The program as a whole: its title (the taskbar's name for it), its icon, the hidden window that
// owns the main window, and the message loop.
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

 private:
  HWND window_ = nullptr;
  HICON icon_ = nullptr;
  std::string title_;
  bool terminated_ = false;
  int exitCode_ = 0;
};

}  // namespace vantrel
