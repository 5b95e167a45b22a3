#pragma once
#include <windows.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bridge/host_window.h"
#include "core/settings/settings_meaning.h"
#include "core/settings/settings_record.h"
#include "player/player_control.h"
#include "shell/application.h"
#include "shell/config_window.h"
#include "shell/host_state.h"
#include "shell/input_filter.h"
#include "shell/layered_look.h"
#include "shell/tray_icon.h"

namespace vantrel {

class CommandBridge;

// Where the window goes when it is first shown.
enum class FirstPlacement { kDesktopCentre, kScreenCentre };

// The projector's one window: a backing panel (Panel2) filling it, the player (ShockwaveFlash1)
// filling the panel, a hidden marker panel for window dragging, and a zero-size focus button
// (Button1). Creation writes the movie to the temporary folder, applies the settings record and
// starts the movie; showing and activation apply the deferred placement and the fade-in.
class MainWindow final : public HostWindow {
 public:
  static constexpr char kClassName[] = "TForm1";
  static constexpr int kDesignWidth = 565;
  static constexpr int kDesignHeight = 401;
  // How far the "MIN" size mode moves the window off the screen.
  static constexpr int kOffScreenShift = 3000;

  // `looseMovie`: the full path of the movie to play when the program carries none of its own.
  explicit MainWindow(Application& app, std::string looseMovie = {});
  ~MainWindow();
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  // Creates the system window (creation parameters), its children and runs FormCreate; a failure
  // there is shown in an error box and the window stays without the rest of its set-up.
  void Create();
  // FormShow, then the window becomes visible (and active: FormActivate).
  void Show();

  HWND Handle() const override { return window_; }
  HWND BackingPanel() const { return panel2_; }
  HWND MarkerPanel() const { return markerPanel_; }
  HWND FocusButton() const override { return button1_; }
  PlayerControl& Player() { return *player_; }
  HostState& State() { return state_; }
  Application& App() { return app_; }
  TrayIcon& Tray() { return *tray_; }

  // Every fscommand of the movie arrives here: the command bridge's entry point.
  void OnMovieCommand(const std::wstring& command, const std::wstring& args);
  // A keyboard message for the player's or an embedded control's windows, offered to that
  // control's accelerator handling; true when the control consumed it.
  bool TranslateControlAccelerator(MSG& msg);

  // What the command families ask of the window (main_window_operations.cpp).
  std::string ApplicationTitle() const override;
  void ProcessMessages() override;
  void RequestClose() override;
  void CloseOnMovieBehalf() override;
  void ExpectSystemClose() override;
  void SetExitHandlerLabel(const std::string& label) override;
  void MakeTranslucent(std::optional<BYTE> opacity) override;
  void SetColourKeyOn(bool on) override;
  void SetColourKey(COLORREF colour) override;
  void SetNoScale(bool noScale) override;
  void SetFullScreen(bool on) override;
  void SetTrapAllKeys(bool on) override;
  void SetLeftButtonDrags(bool drags) override;
  void SetKeypressExits() override;
  void SetMouseMoveExits() override;
  void SetSingleDropVariable(const std::string& name) override;
  void SetMultipleDropVariable(const std::string& name) override;
  void ShowTrayIcon() override;
  void HideTrayIcon() override;
  void ShowTrayBalloon(const std::string& title, const std::string& text, DWORD infoFlags,
                       int seconds) override;
  void SetBalloonLabel(const std::string& label) override;
  void SetMinimizeToTray(bool on) override;
  HMENU Menu(HostMenu menu) override;
  void MenuBarChanged() override;
  void SetContextMenuEnabled(bool enabled) override;
  void SetMenuHandler(MenuHandler* handler) override { menuHandler_ = handler; }
  HWND AddStatusBar() override;

  // A right click with the "host-menu" setting: the host context menu opens at the screen
  // position, if it is enabled.
  void OpenHostContextMenu(POINT at);

  void FitPlayerToWindow() override;
  void CentreMovie();
  // Makes the window show the look's translucency and colour key.
  void ApplyLayeredLook();
  void RestoreSettingsStyle() override;
  void FillPanelWithPlayer() override;
  void FormResize() override;
  void SetBorderStyle(Border border);
  void SetClientSize(int width, int height);

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

  void CreateChildren();
  void FormCreate();
  void ApplySettings(const SettingsRecord& record);
  void ApplyAppearanceLines(const SettingsMeaning& m);
  void ApplySizeLines(const SettingsMeaning& m);
  void ApplyPlayerLines(const SettingsMeaning& m);
  void ApplyTranslucencyLines(const SettingsMeaning& m);
  void ApplyColourAndTrayLines(const SettingsMeaning& m);
  void SwitchToTransparentBackground();
  void SetTitle(const std::string& title);
  void WriteMovieFile(const std::string& moviePath) const;
  void StartMovie(const std::string& moviePath);
  void FormActivate();
  // Close sequence (main_window_events.cpp): the decision every close request passes, and what
  // an allowed close does before the window goes.
  bool FormCloseQuery();
  void FormClose();
  void FormPaint();
  // "/c" among the parameters: the configuration window takes the main window's place
  // (main_window_events.cpp). True when it did.
  bool ShowConfigurationIfAsked();
  // The focus click of a borderless window (main_window_events.cpp); true once it is done.
  bool Timer1Timer();
  void Timer2Timer();
  void TrayBalloonEvent(LPARAM event);
  void OnApplicationActivated();
  void PlaceAtFirstShow();
  void MoveBy(int dx);
  void MenuPicked(UINT id);
  // The part of the backing panel above the status bars, which the player fills.
  SIZE MovieArea() const;
  void LayOutStatusBars();
  bool FocusIfActive(HWND control);
  void ShowFailure(const std::string& message);

  Application& app_;
  const std::string looseMovie_;
  HostState state_;
  LayeredLook look_;
  FirstPlacement placement_ = FirstPlacement::kDesktopCentre;
  Border border_ = Border::kSizeable;
  bool playerAligned_ = true;
  bool shownOnce_ = false;
  bool activationHandlerInstalled_ = false;
  HWND window_ = nullptr;
  HWND panel2_ = nullptr;
  HWND markerPanel_ = nullptr;
  HWND button1_ = nullptr;
  // The menu bar is shown only while it has items; the context menu opens on right clicks.
  HMENU menuBar_ = nullptr;
  bool menuBarShown_ = false;
  HMENU contextMenu_ = nullptr;
  MenuHandler* menuHandler_ = nullptr;
  // Oldest first; the oldest lies lowest.
  std::vector<HWND> statusBars_;
  // What full screen took from the window, given back when it ends.
  struct WindowedFrame {
    LONG_PTR style;
    LONG_PTR exStyle;
    WINDOWPLACEMENT placement;
  };
  WindowedFrame windowedFrame_{};
  std::unique_ptr<PlayerControl> player_;
  // After the player: commands and their families' state go before the player they use.
  std::unique_ptr<CommandBridge> bridge_;
  std::unique_ptr<TrayIcon> tray_;
  std::unique_ptr<InputFilter> inputFilter_;
  std::unique_ptr<ConfigWindow> config_;
};

}  // namespace vantrel
