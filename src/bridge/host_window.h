#pragma once
#include <windows.h>

#include "shell/application.h"
#include "shell/host_state.h"
#include "shell/layered_look.h"
#include "shell/tray_icon.h"

namespace vantrel {

// The main window as the window commands see it: its state, look, tray icon and the few
// routines of its own that the commands run. The main window implements it.
class HostWindow {
 public:
  virtual HWND Handle() const = 0;
  virtual HWND FocusButton() const = 0;
  virtual HostState& State() = 0;
  virtual Application& App() = 0;
  virtual TrayIcon& Tray() = 0;

  virtual LayeredLook& Look() = 0;
  // Makes the window show the look's translucency and colour key.
  virtual void ApplyLayeredLook() = 0;

  // Asks the window to close, as its close button does.
  virtual void RequestClose() = 0;

  // Border and title bar back to what the settings gave the window.
  virtual void RestoreSettingsStyle() = 0;
  // The player fills the backing panel again (after it was centred at the movie's size).
  virtual void FillPanelWithPlayer() = 0;
  // The window's handling of a size change.
  virtual void FormResize() = 0;
  virtual void FitPlayerToWindow() = 0;

 protected:
  ~HostWindow() = default;
};

}  // namespace vantrel
