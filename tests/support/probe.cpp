// vantrel-probe: a stand-in program for testing the end-to-end fixtures themselves (starting,
// trace collection, ending, window inspection) without the projector. Runs its arguments as
// steps, in order:
//
//   trace TEXT              OutputDebugStringA(TEXT)
//   colour RRGGBB           background colour of the windows shown after it
//   window TITLE            shows a top-level window with that caption; it traces "key N" for
//                           each key pressed in it (N the virtual-key code) and "close" when
//                           asked to close, and the program ends when it is destroyed
//   msgbox CAPTION TEXT     shows a Yes/No message box, then traces "answer yes" or "answer no"
//   sleep MS                waits while handling window messages
//   exit CODE               ends the process with that exit code
#include <windows.h>

#include <cstdlib>
#include <string>

namespace {

void PumpFor(DWORD ms) {
  DWORD start = GetTickCount();
  while (GetTickCount() - start < ms) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
  }
}

LRESULT CALLBACK ProbeWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      OutputDebugStringA(("key " + std::to_string(wParam)).c_str());
      break;
    case WM_CLOSE:
      OutputDebugStringA("close");
      break;
    case WM_DESTROY:
      ExitProcess(0);
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

HWND ShowWindowTitled(const char* title, COLORREF colour) {
  static const char* const kClass = "VantrelProbe";
  WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = ProbeWindowProc;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
  windowClass.hbrBackground = CreateSolidBrush(colour);
  windowClass.lpszClassName = kClass;
  UnregisterClassA(kClass, windowClass.hInstance);
  RegisterClassA(&windowClass);
  HWND window = CreateWindowExA(0, kClass, title, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 320,
                                240, nullptr, nullptr, windowClass.hInstance, nullptr);
  PumpFor(50);
  return window;
}

COLORREF ParseColour(const char* text) {
  unsigned long rgb = std::strtoul(text, nullptr, 16);
  return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

}  // namespace

int main(int argc, char** argv) {
  HWND owner = nullptr;
  COLORREF colour = RGB(255, 255, 255);
  for (int i = 1; i < argc; ++i) {
    std::string step = argv[i];
    bool one = i + 1 < argc;
    bool two = i + 2 < argc;
    if (step == "trace" && one) {
      OutputDebugStringA(argv[++i]);
    } else if (step == "colour" && one) {
      colour = ParseColour(argv[++i]);
    } else if (step == "window" && one) {
      owner = ShowWindowTitled(argv[++i], colour);
    } else if (step == "msgbox" && two) {
      const char* caption = argv[++i];
      const char* text = argv[++i];
      int answer = MessageBoxA(owner, text, caption, MB_YESNO);
      OutputDebugStringA(answer == IDYES ? "answer yes" : "answer no");
    } else if (step == "sleep" && one) {
      PumpFor(std::strtoul(argv[++i], nullptr, 10));
    } else if (step == "exit" && one) {
      return std::atoi(argv[++i]);
    } else {
      OutputDebugStringA(("probe: bad step " + step).c_str());
      return 2;
    }
  }
  return 0;
}
