/*
 * Builds the screen saver's configuration window: a fixed-size popup centred on the work area with
 * a text line and a Close button. The window procedure reaches its ConfigWindow through the
 * pointer stored at WM_NCCREATE. Create must run before Show.
 */
#include "shell/config_window.h"

#include <string>

#include "core/failure.h"

namespace vantrel {
namespace {

constexpr int kWidth = 300;
constexpr int kHeight = 150;
constexpr UINT kCloseId = 1;

void RegisterConfigClass(WNDPROC proc) {
  WNDCLASSEXA cls{};
  cls.cbSize = sizeof cls;
  // The class may already be registered by an earlier window, and registering it again would fail.
  if (GetClassInfoExA(GetModuleHandleA(nullptr), ConfigWindow::kClassName, &cls)) return;
  cls.lpfnWndProc = proc;
  cls.hInstance = GetModuleHandleA(nullptr);
  cls.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  // A system colour index plus one is the Win32 convention for using that colour as a class brush.
  cls.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  cls.lpszClassName = ConfigWindow::kClassName;
  RegisterClassExA(&cls);
}

HWND Child(HWND parent, const char* cls, const std::string& text, DWORD style, RECT r, UINT id) {
  HWND child = CreateWindowExA(0, cls, text.c_str(), WS_CHILD | WS_VISIBLE | style, r.left, r.top,
                               r.right - r.left, r.bottom - r.top, parent,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                               GetModuleHandleA(nullptr), nullptr);
  // Without WM_SETFONT, child controls draw in the old system font.
  SendMessageA(child, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), 0);
  return child;
}

}  // namespace

ConfigWindow::ConfigWindow(Application& app) : app_(app) {}

ConfigWindow::~ConfigWindow() {
  if (window_) DestroyWindow(window_);
}

void ConfigWindow::Create() {
  RegisterConfigClass(&ConfigWindow::WindowProc);
  RECT area{};
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
  // For a work area 1920 wide starting at 0, left is (1920 - 300) / 2 = 810.
  const int left = area.left + (area.right - area.left - kWidth) / 2;
  const int top = area.top + (area.bottom - area.top - kHeight) / 2;
  window_ = CreateWindowExA(WS_EX_DLGMODALFRAME, kClassName, "About",
                            WS_POPUP | WS_CAPTION | WS_SYSMENU, left, top, kWidth, kHeight,
                            app_.Window(), nullptr, GetModuleHandleA(nullptr), this);
  if (!window_) throw Failure("Cannot create the configuration window.");
  RECT client{};
  GetClientRect(window_, &client);
  Child(window_, "STATIC", app_.Title() + "\r\nThis screen saver has no settings to change.",
        SS_CENTER, {10, 12, client.right - 10, 60}, 0);
  Child(window_, "BUTTON", "Close", BS_DEFPUSHBUTTON | WS_TABSTOP,
        {(client.right - 80) / 2, client.bottom - 40, (client.right + 80) / 2, client.bottom - 14},
        kCloseId);
}

void ConfigWindow::Show() {
  ShowWindow(window_, SW_SHOW);
  UpdateWindow(window_);
}

LRESULT CALLBACK ConfigWindow::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* self = reinterpret_cast<ConfigWindow*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  // Messages sent before WM_NCCREATE, such as WM_GETMINMAXINFO, arrive before the pointer is
  // stored.
  if (!self) return DefWindowProcA(window, message, wParam, lParam);
  if ((message == WM_COMMAND && LOWORD(wParam) == kCloseId) || message == WM_CLOSE) {
    // Closing ends the program instead of destroying the window, which is left to the destructor.
    self->app_.Terminate();
    return 0;
  }
  // Clearing the handle keeps the destructor from destroying the window a second time.
  if (message == WM_DESTROY) self->window_ = nullptr;
  return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace vantrel
