#include "shell/input_filter.h"

#include <cstdlib>

#include "platform/text.h"
#include "shell/main_window.h"
#include "shell/start_modes.h"

namespace vantrel {
namespace {

// The window frame the drag arithmetic allows for; it cancels out, so the window moves exactly
// as far as the cursor does.
constexpr int kFrameX = 8;
constexpr int kFrameY = 28;
constexpr int kScreenSaverSlack = 5;

POINT Cursor() {
  POINT cursor{};
  GetCursorPos(&cursor);
  return cursor;
}

}  // namespace

bool MovedAwayFrom(POINT start, int x, int y) {
  return std::abs(x - start.x) > kScreenSaverSlack || std::abs(y - start.y) > kScreenSaverSlack;
}

InputFilter::InputFilter(MainWindow& window, std::vector<std::string> parameters)
    : window_(window), screenSaverRun_(IsScreenSaverRun(parameters)) {}

bool InputFilter::operator()(MSG& msg) {
  bool handled = false;
  if (msg.message == WM_DROPFILES) {
    DroppedFiles(reinterpret_cast<HDROP>(msg.wParam));
    // The drop is released: nothing after this may look at it.
    handled = true;
  }
  ScreenSaverExit(msg);
  const HostState& state = window_.State();
  if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE && !state.TrapAllKeys) {
    if (state.FullScreen) {
      window_.SetFullScreen(false);
    } else {
      window_.State().EscapePressed = true;
      window_.RequestClose();
    }
    handled = true;
  }
  if (state.DragRight && Drag(msg, WM_RBUTTONDOWN, WM_RBUTTONUP)) handled = true;
  if (state.DragLeft && Drag(msg, WM_LBUTTONDOWN, WM_LBUTTONUP)) handled = true;
  if (state.RightClickMenu && msg.message == WM_RBUTTONDOWN) {
    window_.OpenHostContextMenu(Cursor());
    handled = true;
  }
  return handled;
}

// The single variable receives each name in turn and so ends with the last; the multiple one
// gets them all, each after a "|".
void InputFilter::DroppedFiles(HDROP drop) {
  const HostState& state = window_.State();
  const UINT count = DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0);
  std::string list;
  for (UINT i = 0; i < count; ++i) {
    char name[256] = {};
    DragQueryFileA(drop, i, name, sizeof name);
    list += "|";
    list += name;
    window_.Player().SetVariable(ToWide(state.SingleDropVariable), ToWide(name));
  }
  if (!state.MultipleDropVariable.empty()) {
    window_.Player().SetVariable(ToWide(state.MultipleDropVariable), ToWide(list));
  }
  DragFinish(drop);
}

// The position of a mouse move is relative to the window receiving it and the start cursor is a
// screen position: they agree for the usual full-screen borderless screen-saver window. A typed
// character ends the run; Alt combinations (system characters) do not. The message goes on
// through the other steps, as the program ends only when its loop next looks.
void InputFilter::ScreenSaverExit(const MSG& msg) {
  if (!screenSaverRun_) return;
  const HostState& state = window_.State();
  const bool key = state.KeypressExits && msg.message == WM_CHAR;
  const bool moved = state.MouseMoveExits && msg.message == WM_MOUSEMOVE &&
                     MovedAwayFrom(state.StartCursor, LOWORD(msg.lParam), HIWORD(msg.lParam));
  if (key || moved) window_.App().Terminate();
}

bool InputFilter::Drag(const MSG& msg, UINT down, UINT up) {
  DragState& drag = drag_;
  const HWND window = window_.Handle();
  if (msg.message == down && PlayerFocused()) {
    RECT rect{};
    GetWindowRect(window, &rect);
    const POINT cursor = Cursor();
    drag = {true, cursor.x - rect.left - kFrameX, cursor.y - rect.top - kFrameY};
    return true;
  }
  if (msg.message == WM_MOUSEMOVE && drag.active) {
    const POINT cursor = Cursor();
    SetWindowPos(window, nullptr, cursor.x - drag.dx - kFrameX, cursor.y - drag.dy - kFrameY, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return true;
  }
  if (msg.message == up && PlayerFocused()) {
    drag.active = false;
    return true;
  }
  return false;
}

// The player's own window or any window inside it (an ActiveX control may make its own).
bool InputFilter::PlayerFocused() const {
  const HWND focus = GetFocus();
  const HWND player = window_.Player().Window();
  return focus && (focus == player || IsChild(player, focus));
}

}  // namespace vantrel
