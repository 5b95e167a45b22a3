/*
 * Keeps the program's hidden owner window, title, icon and message loop. The constructor registers
 * a window class with the executable's first group icon and creates a zero-size popup titled after
 * the executable. Run and ProcessMessages both pass each message through Handled before
 * translating and dispatching it. Terminate sets the flag that both loops check and posts the quit
 * message that ends GetMessage.
 */
#include "shell/application.h"

namespace vantrel {
namespace {

constexpr char kClassName[] = "TApplication";

std::string ExecutableTitle() {
  char path[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string name = path;
  // With no separator, find_last_of gives npos and npos + 1 wraps to 0, so the whole name is kept.
  name = name.substr(name.find_last_of("\\/") + 1);
  std::size_t dot = name.find_last_of('.');
  // For example "player.exe" becomes "player".
  return dot == std::string::npos ? name : name.substr(0, dot);
}

BOOL CALLBACK TakeFirstIcon(HMODULE module, LPCSTR type, LPSTR name, LONG_PTR found) {
  *reinterpret_cast<HICON*>(found) = LoadIconA(module, name);
  // Returning FALSE stops the enumeration after the first icon group.
  return FALSE;
}

HICON ExecutableIcon() {
  HICON icon = nullptr;
  EnumResourceNamesA(GetModuleHandleA(nullptr), RT_GROUP_ICON, TakeFirstIcon,
                     reinterpret_cast<LONG_PTR>(&icon));
  return icon ? icon : LoadIconA(nullptr, IDI_APPLICATION);
}

}  // namespace

Application::Application() : icon_(ExecutableIcon()), title_(ExecutableTitle()) {
  WNDCLASSEXA cls{};
  cls.cbSize = sizeof cls;
  cls.lpfnWndProc = DefWindowProcA;
  cls.hInstance = GetModuleHandleA(nullptr);
  cls.hIcon = icon_;
  cls.lpszClassName = kClassName;
  RegisterClassExA(&cls);
  window_ = CreateWindowExA(0, kClassName, title_.c_str(), WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                            GetModuleHandleA(nullptr), nullptr);
}

Application::~Application() {
  if (window_) DestroyWindow(window_);
}

void Application::SetTitle(const std::string& title) {
  title_ = title;
  SetWindowTextA(window_, title.c_str());
}

void Application::MakeToolWindow() {
  bool visible = IsWindowVisible(window_);
  // The tool-window style only affects the taskbar once the window is shown again, hence the hide
  // and re-show; SW_SHOWNA avoids activating it.
  ShowWindow(window_, SW_HIDE);
  SetWindowLongPtrA(window_, GWL_EXSTYLE,
                    GetWindowLongPtrA(window_, GWL_EXSTYLE) | WS_EX_TOOLWINDOW);
  if (visible) ShowWindow(window_, SW_SHOWNA);
}

void Application::ProcessMessages() {
  MSG msg;
  while (!terminated_ && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    // The quit is consumed here, so terminated_ is what tells Run to stop.
    if (msg.message == WM_QUIT) {
      terminated_ = true;
      exitCode_ = static_cast<int>(msg.wParam);
      break;
    }
    if (Handled(msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

void Application::Terminate() {
  terminated_ = true;
  PostQuitMessage(exitCode_);
}

bool Application::Handled(MSG& msg) {
  if (filter_ && filter_(msg)) return true;
  const bool key = msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST;
  return key && accelerators_ && accelerators_(msg);
}

int Application::Run() {
  MSG msg;
  while (!terminated_) {
    BOOL got = GetMessageA(&msg, nullptr, 0, 0);
    // GetMessage returns 0 for WM_QUIT and -1 on failure, which ends the loop with exit code 1.
    if (got == 0 || got == -1) {
      exitCode_ = got == 0 ? static_cast<int>(msg.wParam) : 1;
      break;
    }
    if (Handled(msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  return exitCode_;
}

}  // namespace vantrel
