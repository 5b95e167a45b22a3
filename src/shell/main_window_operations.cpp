// What the command families ask of the main window: flags for the input filter and the close
// sequence, the layered look, and the tray icon.
#include "shell/main_window.h"

namespace vantrel {

void MainWindow::RequestClose() {
  PostMessageA(window_, WM_CLOSE, 0, 0);
}

void MainWindow::CloseOnMovieBehalf() {
  state_.EscapePressed = true;
  state_.ForceClose = true;
  RequestClose();
}

void MainWindow::SetExitHandlerLabel(const std::string& label) {
  state_.ExitHandlerLabel = label;
}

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

void MainWindow::ShowTrayBalloon(const std::string& title, const std::string& text,
                                 DWORD infoFlags, int seconds) {
  tray_->ShowBalloon(title, text, infoFlags, seconds);
}

void MainWindow::SetBalloonLabel(const std::string& label) {
  state_.BalloonLabel = label;
}

void MainWindow::SetMinimizeToTray(bool on) {
  tray_->SetMinimizeToTray(on);
}

}  // namespace vantrel
