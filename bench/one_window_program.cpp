// The second yardstick of the start-up benchmark: a Windows program that opens one window, shows
// it, and ends; what any program with a window pays before it can draw anything.
#include <windows.h>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  WNDCLASSA cls{};
  cls.lpfnWndProc = DefWindowProcA;
  cls.hInstance = instance;
  cls.lpszClassName = "OneWindow";
  RegisterClassA(&cls);
  HWND window = CreateWindowA("OneWindow", "One window", WS_OVERLAPPEDWINDOW, 0, 0, 320, 240,
                              nullptr, nullptr, instance, nullptr);
  ShowWindow(window, SW_SHOW);
  UpdateWindow(window);
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  DestroyWindow(window);
  return 0;
}
