#pragma once
#include <windows.h>

#include <optional>
#include <string>

namespace vantrel {

// The window's three menus that the movie fills.
enum class HostMenu {
  kMenuBar,
  // Opened by right clicks with the "host-menu" setting, while it is enabled.
  kContext,
  // The tray icon's menu; it holds the exit item from the start.
  kTray,
};

// Menu items the commands add take ids from this range; the window passes their picks on.
inline constexpr UINT kFirstMovieMenuId = 0x1000;
inline constexpr UINT kLastMovieMenuId = 0xEFFF;

// What the window passes on to the menu commands: picks of their items, and the measuring and
// drawing of their owner-drawn items (the window owns every menu, so it receives these).
class MenuHandler {
 public:
  virtual void Picked(UINT id) = 0;
  virtual void Measure(MEASUREITEMSTRUCT& item) = 0;
  virtual void Draw(const DRAWITEMSTRUCT& item) = 0;

 protected:
  ~MenuHandler() = default;
};

// The main window as the command families see it: the operations they ask of it, never its
// state. The main window implements it; the input filter and the close sequence act later on
// what the commands set here.
class HostWindow {
 public:
  virtual HWND Handle() const = 0;
  // The hidden button that takes the focus away from the player.
  virtual HWND FocusButton() const = 0;

  // The program's title (the taskbar's name for it), which plain message boxes carry.
  virtual std::string ApplicationTitle() const = 0;

  // Dispatches the pending window messages (through the input filter) and returns: a command
  // that waits for the network calls it so that the movie keeps playing meanwhile.
  virtual void ProcessMessages() = 0;

  // Closing.
  // Asks the window to close, as its close button does.
  virtual void RequestClose() = 0;
  // A close request on the movie's behalf: it counts as Escape and goes ahead whatever the
  // closing rule and the exit handler say.
  virtual void CloseOnMovieBehalf() = 0;
  // The close request the system sends next (ending the session) counts as one made on the
  // movie's behalf, as Escape does.
  virtual void ExpectSystemClose() = 0;
  // A non-empty label is played instead of closing; empty switches that off.
  virtual void SetExitHandlerLabel(const std::string& label) = 0;

  // Translucency and the transparent colour.
  // Translucency on; the opacity changes only when one is given.
  virtual void MakeTranslucent(std::optional<BYTE> opacity) = 0;
  virtual void SetColourKeyOn(bool on) = 0;
  virtual void SetColourKey(COLORREF colour) = 0;

  // Fitting the player to the window.
  // The movie keeps its own size, centred in the window, or fills it again.
  virtual void SetNoScale(bool noScale) = 0;
  // Border and title bar back to what the settings gave the window.
  virtual void RestoreSettingsStyle() = 0;
  // The player fills the backing panel again (after it was centred at the movie's size).
  virtual void FillPanelWithPlayer() = 0;
  // The window's handling of a size change.
  virtual void FormResize() = 0;
  virtual void FitPlayerToWindow() = 0;

  // The standard projector's full screen: the window covers its monitor without border or title
  // bar; false gives back the border, size and place it had. Escape leaves it again.
  virtual void SetFullScreen(bool on) = 0;

  // Mouse, keys and dropped files, as the input filter handles them.
  // Every key reaches the movie: Escape neither closes the window nor leaves full screen.
  virtual void SetTrapAllKeys(bool on) = 0;
  virtual void SetLeftButtonDrags(bool drags) = 0;
  // Screen-saver run only: a typed key, or a mouse move away from the start, ends the program.
  virtual void SetKeypressExits() = 0;
  virtual void SetMouseMoveExits() = 0;
  // The movie variables that receive dropped files: each name in turn, and the list of all.
  virtual void SetSingleDropVariable(const std::string& name) = 0;
  virtual void SetMultipleDropVariable(const std::string& name) = 0;

  // The tray icon.
  // Shown with the program's icon and title, and answering clicks.
  virtual void ShowTrayIcon() = 0;
  virtual void HideTrayIcon() = 0;
  // `infoFlags` is one of the NIIF_ icon kinds.
  virtual void ShowTrayBalloon(const std::string& title, const std::string& text, DWORD infoFlags,
                               int seconds) = 0;
  // The frame label a click on the balloon plays.
  virtual void SetBalloonLabel(const std::string& label) = 0;
  // Minimising hides the window into the tray icon instead of the taskbar.
  virtual void SetMinimizeToTray(bool on) = 0;

  // Menus.
  virtual HMENU Menu(HostMenu menu) = 0;
  // Shows the menu bar as it now is: none while it has no items. When its first header comes,
  // the window grows by the bar's height, so that the movie area keeps its size.
  virtual void MenuBarChanged() = 0;
  virtual void SetContextMenuEnabled(bool enabled) = 0;
  // Null: picks of the movie's items go nowhere.
  virtual void SetMenuHandler(MenuHandler* handler) = 0;

  // Status bars.
  // A new status bar at the bottom of the backing panel, above the earlier ones; the player gives
  // up its height, the window keeps its size.
  virtual HWND AddStatusBar() = 0;

 protected:
  ~HostWindow() = default;
};

}  // namespace vantrel
