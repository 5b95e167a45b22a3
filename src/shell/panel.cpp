/*
 * Registers a window class that paints its background in a colour kept in each window's user data,
 * and creates panels of it. SetPanelColour stores the colour and invalidates the panel, so the
 * next erase uses it.
 */
#include "shell/panel.h"

namespace vantrel {
namespace {

constexpr char kClassName[] = "TPanel";

LRESULT CALLBACK PanelProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_ERASEBKGND) {
    RECT area;
    GetClientRect(window, &area);
    HBRUSH brush = CreateSolidBrush(PanelColour(window));
    FillRect(reinterpret_cast<HDC>(wParam), &area, brush);
    DeleteObject(brush);
    // A nonzero result tells the system the background is erased.
    return 1;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

void RegisterPanelClass() {
  WNDCLASSEXA cls{};
  cls.cbSize = sizeof cls;
  // Registration happens once per module; later calls find the class and return.
  if (GetClassInfoExA(GetModuleHandleA(nullptr), kClassName, &cls)) return;
  cls.lpfnWndProc = PanelProc;
  cls.hInstance = GetModuleHandleA(nullptr);
  cls.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  cls.lpszClassName = kClassName;
  RegisterClassExA(&cls);
}

}  // namespace

HWND CreatePanel(HWND parent, COLORREF colour, bool visible) {
  RegisterPanelClass();
  DWORD style = WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | (visible ? WS_VISIBLE : 0);
  HWND panel = CreateWindowExA(0, kClassName, "", style, 0, 0, 0, 0, parent, nullptr,
                               GetModuleHandleA(nullptr), nullptr);
  // The colour is stored right after creation, so the first erase already paints it.
  SetPanelColour(panel, colour);
  return panel;
}

void SetPanelColour(HWND panel, COLORREF colour) {
  SetWindowLongPtrA(panel, GWLP_USERDATA, static_cast<LONG_PTR>(colour));
  InvalidateRect(panel, nullptr, TRUE);
}

COLORREF PanelColour(HWND panel) {
  return static_cast<COLORREF>(GetWindowLongPtrA(panel, GWLP_USERDATA));
}

}  // namespace vantrel
