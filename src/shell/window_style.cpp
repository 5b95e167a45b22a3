/*
 * Maps a border kind to window style and extended style bits, and swaps those bits on a live
 * window. WindowStyleFor starts from the border's bits and adds WS_CLIPCHILDREN. ApplyWindowStyle
 * clears each bit that any border set can hold, kBorderBits and kBorderExBits, before it ORs in
 * the wanted set, so changing borders leaves nothing of the old one.
 */
#include "shell/window_style.h"

namespace vantrel {
namespace {

constexpr DWORD kBorderBits =
    WS_POPUP | WS_CAPTION | WS_THICKFRAME | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
constexpr DWORD kBorderExBits = WS_EX_TOOLWINDOW | WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE;

WindowStyle BorderBits(Border border) {
  constexpr DWORD kBoxes = WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
  switch (border) {
    case Border::kSingle:
      return {WS_CAPTION | kBoxes, WS_EX_WINDOWEDGE};
    case Border::kDialog:
      return {WS_CAPTION | WS_SYSMENU, WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE};
    case Border::kTool:
      return {WS_CAPTION | WS_SYSMENU, WS_EX_TOOLWINDOW | WS_EX_WINDOWEDGE};
    case Border::kSizeableTool:
      return {WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, WS_EX_TOOLWINDOW | WS_EX_WINDOWEDGE};
    case Border::kNone:
      return {WS_POPUP, 0};
    case Border::kSizeable:
      break;
  }
  // kSizeable, and any value the switch does not name, gets the sizeable frame with all boxes.
  return {WS_CAPTION | WS_THICKFRAME | kBoxes, WS_EX_WINDOWEDGE};
}

}  // namespace

WindowStyle WindowStyleFor(Border border, bool noTitleBar) {
  WindowStyle result = BorderBits(border);
  result.style |= WS_CLIPCHILDREN;
  // WS_CAPTION is WS_BORDER plus WS_DLGFRAME, so dropping WS_DLGFRAME keeps a thin border.
  // kSingle, for example, becomes WS_POPUP | WS_BORDER | the boxes | WS_CLIPCHILDREN.
  if (noTitleBar) result.style = (result.style | WS_POPUP) & ~static_cast<DWORD>(WS_DLGFRAME);
  return result;
}

void ApplyWindowStyle(HWND window, const WindowStyle& wanted) {
  LONG_PTR style = GetWindowLongPtrA(window, GWL_STYLE);
  LONG_PTR exStyle = GetWindowLongPtrA(window, GWL_EXSTYLE);
  style = (style & ~static_cast<LONG_PTR>(kBorderBits)) | wanted.style;
  exStyle = (exStyle & ~static_cast<LONG_PTR>(kBorderExBits)) | wanted.exStyle;
  SetWindowLongPtrA(window, GWL_STYLE, style);
  SetWindowLongPtrA(window, GWL_EXSTYLE, exStyle);
  // SWP_FRAMECHANGED has the system recompute the non-client area for the new bits. Without it the
  // old frame stays drawn.
  SetWindowPos(window, nullptr, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

}  // namespace vantrel
