// The main window's close sequence, its focus-click timer, the tray balloon's events and the
// configuration window asked for by a parameter.
#include <exception>
#include <string>
#include <vector>

#include "core/text/ascii.h"
#include "platform/text.h"
#include "shell/close_sequence.h"
#include "shell/main_window.h"
#include "shell/settings_loader.h"
#include "shell/start_modes.h"

namespace vantrel {
namespace {

// A line before it that does not convert was reported at start; it leaves the rule as it is.
CloseRule ClosingRule() {
  std::string failure;
  return ReadSettingsMeaning(LoadSettingsLines(), failure).closeRule;
}

bool AnyParameterIs(const std::vector<std::string>& parameters, const std::string& wanted) {
  for (const std::string& parameter : parameters) {
    if (AsciiLower(parameter) == wanted) return true;
  }
  return false;
}

}  // namespace

// The configuration mode proper has only the configuration window; a "/c" further along the
// command line of another run asks for the same, and it replaces the main window from then on.
bool MainWindow::ShowConfigurationIfAsked() {
  if (config_ || !AnyParameterIs(CommandLineParameters(), "/c")) return false;
  ShowWindow(window_, SW_HIDE);
  config_ = std::make_unique<ConfigWindow>(app_);
  config_->Create();
  config_->Show();
  return true;
}

bool MainWindow::FormCloseQuery() {
  CloseRule rule = CloseRule::kEscape;
  try {
    rule = ClosingRule();
  } catch (const std::exception& failure) {
    // The settings cannot be read: the request stays as it is, and the user learns why.
    ShowFailure(failure.what());
  }
  const CloseDecision decision =
      DecideClose(rule, state_.EscapePressed, state_.ExitHandlerLabel, state_.ForceClose);
  state_.EscapePressed = false;
  if (decision.playExitHandler) player_->TGotoLabel(L"/", ToWide(state_.ExitHandlerLabel));
  if (decision.minimise) ShowWindow(window_, SW_MINIMIZE);
  if (!decision.allowed) return false;
  RunFadeOut(
      state_,
      [this](int opacity) {
        look_.alpha = static_cast<BYTE>(opacity);
        ApplyLayeredLook();
      },
      [this] { app_.ProcessMessages(); });
  return true;
}

// Undoes "vantrel.hidetaskbar"; the window's end then ends the message loop.
void MainWindow::FormClose() {
  if (HWND taskbar = FindWindowA("Shell_TrayWnd", nullptr)) ShowWindow(taskbar, SW_SHOW);
  DestroyWindow(window_);
}

// A borderless window gets the keyboard focus only from a click: one click at its top-left
// corner, the cursor put back where it was.
bool MainWindow::Timer1Timer() {
  if (border_ != Border::kNone || !IsWindowVisible(window_)) return false;
  SetFocus(window_);
  POINT saved{};
  GetCursorPos(&saved);
  RECT rect{};
  GetWindowRect(window_, &rect);
  SetCursorPos(rect.left, rect.top);
  mouse_event(MOUSEEVENTF_LEFTDOWN, 0, 0, 0, 0);
  mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
  SetCursorPos(saved.x, saved.y);
  SetForegroundWindow(window_);
  return true;
}

void MainWindow::TrayBalloonEvent(LPARAM event) {
  if (event == NIN_BALLOONUSERCLICK) player_->TGotoLabel(L"/", ToWide(state_.BalloonLabel));
  if (event == NIN_BALLOONTIMEOUT && IsWindowVisible(app_.Window())) {
    ShowWindow(app_.Window(), SW_HIDE);
  }
}

}  // namespace vantrel
