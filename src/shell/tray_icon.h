#pragma once
#include <shellapi.h>
#include <windows.h>

#include <string>

namespace vantrel {

// The notification-area icon with its context menu of one item ("Exit" until the title is
// known). Clicks on the icon arrive at the owner as kCallbackMessage; the menu item as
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

  void SetExitCaption(const std::string& caption);
  std::string ExitCaption() const;

  // Opens the context menu at the cursor for a right click on the icon.
  void HandleCallback(LPARAM event);

 private:
  NOTIFYICONDATAA Data() const;

  HWND owner_;
  HMENU menu_;
  HICON icon_ = nullptr;
  std::string tip_;
  bool visible_ = false;
};

}  // namespace vantrel
