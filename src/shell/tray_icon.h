#pragma once
#include <windows.h>
// Needs the types of windows.h.
#include <shellapi.h>

#include <string>

namespace vantrel {

// The notification-area icon with its context menu, which holds the exit item ("Exit" until the
// title is known). Clicks on the icon arrive at the owner as kCallbackMessage; the menu item as
// WM_COMMAND with kExitItemId.
class TrayIcon {
 public:
  static constexpr UINT kCallbackMessage = WM_APP + 20;
  static constexpr UINT kExitItemId = 1001;

  explicit TrayIcon(HWND owner);
  ~TrayIcon();
  TrayIcon(const TrayIcon&) = delete;
  TrayIcon& operator=(const TrayIcon&) = delete;

  void Show(HICON icon, const std::string& tip);
  void Hide();
  bool Visible() const { return visible_; }

  // A disabled icon stays where it is but answers no clicks.
  void SetEnabled(bool enabled) { enabled_ = enabled; }
  bool Enabled() const { return enabled_; }

  // Minimising the owner hides it into the icon instead of the taskbar; a click on the icon
  // brings it back.
  void SetMinimizeToTray(bool on) { minimizeToTray_ = on; }
  bool MinimizeToTray() const { return minimizeToTray_; }

  // A balloon tip at the icon, for `seconds` (the system may shorten or lengthen it). `infoFlags`
  // is one of the NIIF_ icon kinds. False when the icon is not shown or the system refused.
  bool ShowBalloon(const std::string& title, const std::string& text, DWORD infoFlags, int seconds);

  // The menu's items besides the exit item are the movie's (menu commands).
  HMENU Menu() const { return menu_; }
  // The caption takes an access key, as the menu's other items do.
  void SetExitCaption(const std::string& caption);
  std::string ExitCaption() const;

  // Opens the context menu at the cursor for a right click on the icon; a left click brings back
  // an owner minimised into the tray.
  void HandleCallback(LPARAM event);

 private:
  NOTIFYICONDATAA Data() const;

  HWND owner_;
  HMENU menu_;
  HICON icon_ = nullptr;
  std::string tip_;
  bool visible_ = false;
  bool enabled_ = false;
  bool minimizeToTray_ = false;
};

}  // namespace vantrel
