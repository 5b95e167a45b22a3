#pragma once
#include <windows.h>

#include "media/device_calls.h"

namespace vantrel {

// The joystick component (TJvJoystick): a hidden window of its own that receives the messages
// of joystick 1 while it is captured there, and turns them into input: button presses into
// clicks and key strokes, movement into pointer positions over the main window.
class Joystick {
 public:
  // The calls and the main window outlive the component.
  Joystick(DeviceCalls& calls, HWND mainWindow);
  ~Joystick();
  Joystick(const Joystick&) = delete;
  Joystick& operator=(const Joystick&) = delete;

  // CaptureJoystick1: a capture the system refuses is silent.
  void SetCapture(bool capture);
  HWND Window() const { return window_; }

  // The handlers of joystick 1's messages (JvJoystick1Joy1ButtonDown, JvJoystick1Joy1Move).
  void ButtonDown(WPARAM buttons);
  void Move(LPARAM position);

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  DeviceCalls& calls_;
  HWND mainWindow_;
  HWND window_ = nullptr;
  bool captured_ = false;
};

}  // namespace vantrel
