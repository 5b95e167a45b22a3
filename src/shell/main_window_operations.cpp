// What the command families ask of the main window: flags for the input filter and the close
// sequence, the layered look, the tray icon, the menus and the status bars.
#include <windows.h>
// Needs the types of windows.h.
#include <commctrl.h>

#include "core/failure.h"
#include "platform/system_error.h"
#include "shell/main_window.h"

namespace vantrel {
namespace {

// GetClientRect always reports a top of 0, so the bottom is the client height; MenuBarChanged
// measures it before and after attaching the menu bar.
int ClientHeight(HWND window) {
  RECT client{};
  GetClientRect(window, &client);
  return client.bottom;
}

}  // namespace

std::string MainWindow::ApplicationTitle() const {
  return app_.Title();
}

void MainWindow::ProcessMessages() {
  app_.ProcessMessages();
}

void MainWindow::RequestClose() {
  PostMessageA(window_, WM_CLOSE, 0, 0);
}

// Sets both flags that FormCloseQuery hands to DecideClose, then posts WM_CLOSE so the close
// sequence runs later from the message loop and not inside the current call.
void MainWindow::CloseOnMovieBehalf() {
  state_.EscapePressed = true;
  state_.ForceClose = true;
  RequestClose();
}

// Only marks the flag; the next FormCloseQuery reads it and clears it again.
void MainWindow::ExpectSystemClose() {
  state_.EscapePressed = true;
}

void MainWindow::SetExitHandlerLabel(const std::string& label) {
  state_.ExitHandlerLabel = label;
}

// With no opacity given, the alpha already in look_ stays. This method only ever turns alpha
// blending on.
void MainWindow::MakeTranslucent(std::optional<BYTE> opacity) {
  look_.alphaBlend = true;
  if (opacity) look_.alpha = *opacity;
  ApplyLayeredLook();
}

void MainWindow::SetColourKeyOn(bool on) {
  look_.colourKeyOn = on;
  ApplyLayeredLook();
}

void MainWindow::SetColourKey(COLORREF colour) {
  look_.colourKey = colour;
  ApplyLayeredLook();
}

void MainWindow::SetNoScale(bool noScale) {
  state_.NoScale = noScale;
}

void MainWindow::SetFullScreen(bool on) {
  // The early return keeps the saved windowed frame from being overwritten: switching on twice
  // would otherwise save the borderless full-screen frame as the one to return to.
  if (on == state_.FullScreen) return;
  state_.FullScreen = on;
  constexpr UINT kFlags = SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED;
  if (!on) {
    SetWindowLongPtrA(window_, GWL_STYLE, windowedFrame_.style);
    SetWindowLongPtrA(window_, GWL_EXSTYLE, windowedFrame_.exStyle);
    // SWP_FRAMECHANGED makes the system redo the frame for the restored styles; the saved
    // placement then restores position and size.
    SetWindowPos(window_, nullptr, 0, 0, 0, 0, kFlags | SWP_NOMOVE | SWP_NOSIZE);
    SetWindowPlacement(window_, &windowedFrame_.placement);
    FitPlayerToWindow();
    return;
  }
  windowedFrame_.style = GetWindowLongPtrA(window_, GWL_STYLE);
  windowedFrame_.exStyle = GetWindowLongPtrA(window_, GWL_EXSTYLE);
  // WINDOWPLACEMENT's length must be set before GetWindowPlacement fills it.
  windowedFrame_.placement.length = sizeof windowedFrame_.placement;
  GetWindowPlacement(window_, &windowedFrame_.placement);
  constexpr LONG_PTR kFrame = WS_CAPTION | WS_THICKFRAME;
  constexpr LONG_PTR kExFrame =
      WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE | WS_EX_CLIENTEDGE | WS_EX_STATICEDGE;
  // Removing the caption, sizing border and edge styles lets the client area cover the whole
  // monitor. For a monitor with left 1920, top 0, right 3200 and bottom 1024, the window goes to
  // (1920, 0) and is sized 1280 by 1024.
  SetWindowLongPtrA(window_, GWL_STYLE, windowedFrame_.style & ~kFrame);
  SetWindowLongPtrA(window_, GWL_EXSTYLE, windowedFrame_.exStyle & ~kExFrame);
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  GetMonitorInfoA(MonitorFromWindow(window_, MONITOR_DEFAULTTONEAREST), &monitor);
  const RECT& area = monitor.rcMonitor;
  SetWindowPos(window_, nullptr, area.left, area.top, area.right - area.left,
               area.bottom - area.top, kFlags);
  FitPlayerToWindow();
}

void MainWindow::SetTrapAllKeys(bool on) {
  state_.TrapAllKeys = on;
}

void MainWindow::SetLeftButtonDrags(bool drags) {
  state_.DragLeft = drags;
}

void MainWindow::SetKeypressExits() {
  state_.KeypressExits = true;
}

void MainWindow::SetMouseMoveExits() {
  state_.MouseMoveExits = true;
}

void MainWindow::SetSingleDropVariable(const std::string& name) {
  state_.SingleDropVariable = name;
}

void MainWindow::SetMultipleDropVariable(const std::string& name) {
  state_.MultipleDropVariable = name;
}

void MainWindow::ShowTrayIcon() {
  tray_->Show(app_.Icon(), app_.Title());
  tray_->SetEnabled(true);
}

void MainWindow::HideTrayIcon() {
  tray_->Hide();
}

void MainWindow::ShowTrayBalloon(const std::string& title, const std::string& text, DWORD infoFlags,
                                 int seconds) {
  tray_->ShowBalloon(title, text, infoFlags, seconds);
}

void MainWindow::SetBalloonLabel(const std::string& label) {
  state_.BalloonLabel = label;
}

void MainWindow::SetMinimizeToTray(bool on) {
  tray_->SetMinimizeToTray(on);
}

// kTray leaves the switch and falls through to the tray icon's menu, as would any value not
// matched.
HMENU MainWindow::Menu(HostMenu menu) {
  switch (menu) {
    case HostMenu::kMenuBar:
      return menuBar_;
    case HostMenu::kContext:
      return contextMenu_;
    case HostMenu::kTray:
      break;
  }
  return tray_->Menu();
}

// Showing or hiding the bar takes its height from the client area or gives it back; only its
// first showing grows the window to make up for it.
void MainWindow::MenuBarChanged() {
  // The bar is attached only while it has items. A count of 0, or -1 when the call fails, detaches
  // it.
  const bool show = GetMenuItemCount(menuBar_) > 0;
  if (show != menuBarShown_) {
    const int clientHeight = ClientHeight(window_);
    SetMenu(window_, show ? menuBar_ : nullptr);
    menuBarShown_ = show;
    // Only the first showing resizes the window. For example, if the client is 400 high before the
    // bar and 380 after, the window grows by 20 so the client stays 400. Later showings and
    // hidings change only the client height.
    if (show && !state_.MenuHeader) {
      state_.MenuHeader = true;
      RECT rect{};
      GetWindowRect(window_, &rect);
      SetWindowPos(window_, nullptr, 0, 0, rect.right - rect.left,
                   rect.bottom - rect.top + clientHeight - ClientHeight(window_),
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }
  // Runs even when nothing was attached or detached, so edited items are redrawn.
  DrawMenuBar(window_);
}

void MainWindow::SetContextMenuEnabled(bool enabled) {
  state_.ContextMenuEnabled = enabled;
}

void MainWindow::OpenHostContextMenu(POINT at) {
  if (!state_.ContextMenuEnabled) return;
  // The point is in screen coordinates; picked items go to window_ as WM_COMMAND.
  TrackPopupMenu(contextMenu_, TPM_RIGHTBUTTON, at.x, at.y, 0, window_, nullptr);
}

// The exit item of the tray menu closes; the movie's items go to the menu commands.
void MainWindow::MenuPicked(UINT id) {
  // Ids outside the movie range, or arriving while no handler is set, are ignored.
  if (id == TrayIcon::kExitItemId) {
    RequestClose();
  } else if (id >= kFirstMovieMenuId && id <= kLastMovieMenuId && menuHandler_) {
    menuHandler_->Picked(id);
  }
}

// The bar measures its own height as it is made; from then on the window places it.
HWND MainWindow::AddStatusBar() {
  // The status bar class is registered before the bar is created. CCS_NORESIZE and
  // CCS_NOPARENTALIGN stop the bar from sizing itself to the bottom of panel2_, leaving its
  // placement to FitPlayerToWindow.
  const INITCOMMONCONTROLSEX classes{sizeof classes, ICC_BAR_CLASSES};
  InitCommonControlsEx(&classes);
  HWND bar = CreateWindowExA(0, STATUSCLASSNAMEA, "", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, panel2_,
                             nullptr, GetModuleHandleA(nullptr), nullptr);
  if (!bar) throw Failure("Cannot create a status bar. " + SystemMessage(GetLastError()));
  SetWindowLongPtrA(bar, GWL_STYLE,
                    GetWindowLongPtrA(bar, GWL_STYLE) | CCS_NORESIZE | CCS_NOPARENTALIGN);
  statusBars_.push_back(bar);
  FitPlayerToWindow();
  return bar;
}

}  // namespace vantrel
