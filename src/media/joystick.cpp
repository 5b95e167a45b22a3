/*
 * A joystick component that receives joystick 1's messages through a hidden message-only window
 * and turns them into input. The constructor registers the window class once per module, creates
 * the window and stores this object in the window's user data. WindowProc reads the object back
 * from there and passes button and move messages to ButtonDown and Move. SetCapture asks the
 * DeviceCalls to route the joystick to that window, and the destructor releases a capture it still
 * holds.
 */
#include "media/joystick.h"

#include "core/failure.h"

namespace vantrel {
namespace {

constexpr wchar_t kWindowClass[] = L"VantrelJoystick";
// The component's poll period.
constexpr UINT kPollTimeMs = 50;

void RegisterWindowClass(WNDPROC procedure) {
  WNDCLASSW existing{};
  // A class registered by an earlier instance is reused, so several components can share it.
  if (GetClassInfoW(GetModuleHandleW(nullptr), kWindowClass, &existing)) return;
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = procedure;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = kWindowClass;
  RegisterClassW(&windowClass);
}

// Returns the window's outer position and size in screen coordinates, then its client width and
// height.
WindowFrame FrameOf(HWND window) {
  RECT outer{};
  RECT client{};
  GetWindowRect(window, &outer);
  GetClientRect(window, &client);
  return {outer.left,
          outer.top,
          outer.right - outer.left,
          outer.bottom - outer.top,
          client.right - client.left,
          client.bottom - client.top};
}

}  // namespace

Joystick::Joystick(DeviceCalls& calls, HWND mainWindow) : calls_(calls), mainWindow_(mainWindow) {
  RegisterWindowClass(WindowProc);
  // HWND_MESSAGE makes the window message-only, so it is never shown. Messages that arrive before
  // the user data is set find no object and go to DefWindowProcW.
  window_ = CreateWindowExW(0, kWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                            GetModuleHandleW(nullptr), nullptr);
  if (!window_) throw Failure("The joystick's window cannot be made.");
  SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

Joystick::~Joystick() {
  if (captured_) calls_.ReleaseJoystick();
  // The pointer is cleared before destruction so that messages sent while the window is destroyed
  // no longer reach this object.
  SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
  DestroyWindow(window_);
}

void Joystick::SetCapture(bool capture) {
  if (capture) {
    // captured_ records whether the destructor must release the joystick. A refused capture leaves
    // it false.
    captured_ = calls_.CaptureJoystick(window_, kPollTimeMs) == JOYERR_NOERROR;
  } else {
    // Release is requested even when nothing was captured.
    calls_.ReleaseJoystick();
    captured_ = false;
  }
}

void Joystick::ButtonDown(WPARAM buttons) {
  const JoystickButtons held{(buttons & JOY_BUTTON1) != 0, (buttons & JOY_BUTTON2) != 0,
                             (buttons & JOY_BUTTON3) != 0, (buttons & JOY_BUTTON4) != 0};
  // JoystickPressSteps turns the set of held buttons into a sequence of input steps, which are
  // sent in order.
  for (const InputStep& step : JoystickPressSteps(held)) calls_.Input(step);
}

void Joystick::Move(LPARAM position) {
  UINT xMax = 0;
  UINT yMax = 0;
  // The range is asked for on every move, and when it cannot be read the move is dropped.
  if (calls_.JoystickRange(xMax, yMax) != JOYERR_NOERROR) return;
  const auto point =
      JoystickPointer(LOWORD(position), HIWORD(position), xMax, yMax, FrameOf(mainWindow_));
  if (point) calls_.MovePointer(*point);
}

LRESULT CALLBACK Joystick::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* joystick = reinterpret_cast<Joystick*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (joystick && message == MM_JOY1BUTTONDOWN) {
    joystick->ButtonDown(wParam);
    return 0;
  }
  if (joystick && message == MM_JOY1MOVE) {
    joystick->Move(lParam);
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace vantrel
