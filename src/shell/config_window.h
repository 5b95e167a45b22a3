#pragma once
#include <windows.h>

#include "shell/application.h"

namespace vantrel {

// The screen-saver configuration window: a small fixed dialog captioned "About", centred on the
// desktop, whose one button "Close" (like its close box) ends the program.
class ConfigWindow {
 public:
  static constexpr char kClassName[] = "TForm2";

  explicit ConfigWindow(Application& app);
  ~ConfigWindow();
  ConfigWindow(const ConfigWindow&) = delete;
  ConfigWindow& operator=(const ConfigWindow&) = delete;

  void Create();
  void Show();
  HWND Handle() const { return window_; }

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  Application& app_;
  HWND window_ = nullptr;
};

}  // namespace vantrel
