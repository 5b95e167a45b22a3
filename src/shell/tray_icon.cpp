/*
 * Keeps a notification-area icon and its popup menu for an owner window. Show adds the icon the
 * first time and modifies it afterwards, and Hide deletes it. Both build the shell record through
 * Data from the stored icon and tip, so the same uID of 1 and callback message reach the shell on
 * every call. Balloons reuse that record, so they need the icon to be shown already.
 * HandleCallback turns the shell's mouse events into either restoring the owner or tracking the
 * menu.
 */
#include "shell/tray_icon.h"

#include <shellapi.h>

#include <algorithm>

#include "core/text/menu_captions.h"

namespace vantrel {

// The exit item exists from the start under a fixed id, so SetExitCaption and ExitCaption can find
// it later by command rather than by position.
TrayIcon::TrayIcon(HWND owner) : owner_(owner), menu_(CreatePopupMenu()) {
  AppendMenuA(menu_, MF_STRING, kExitItemId, "Exit");
}

TrayIcon::~TrayIcon() {
  Hide();
  DestroyMenu(menu_);
}

NOTIFYICONDATAA TrayIcon::Data() const {
  NOTIFYICONDATAA data{};
  data.cbSize = sizeof data;
  data.hWnd = owner_;
  data.uID = 1;
  data.uFlags = NIF_ICON | NIF_MESSAGE | NIF_TIP;
  data.uCallbackMessage = kCallbackMessage;
  data.hIcon = icon_;
  // The copy stops one byte short of the buffer, and the record was zeroed, so a tip longer than
  // the buffer is cut and still ends in a zero byte.
  std::copy_n(tip_.c_str(), std::min(tip_.size() + 1, sizeof data.szTip - 1), data.szTip);
  return data;
}

void TrayIcon::Show(HICON icon, const std::string& tip) {
  icon_ = icon;
  tip_ = tip;
  NOTIFYICONDATAA data = Data();
  // A failed add leaves visible_ false, so the next Show tries NIM_ADD again. A failed modify of
  // an icon already shown keeps visible_ true.
  visible_ = Shell_NotifyIconA(visible_ ? NIM_MODIFY : NIM_ADD, &data) || visible_;
}

void TrayIcon::Hide() {
  if (!visible_) return;
  NOTIFYICONDATAA data = Data();
  Shell_NotifyIconA(NIM_DELETE, &data);
  visible_ = false;
}

bool TrayIcon::ShowBalloon(const std::string& title, const std::string& text, DWORD infoFlags,
                           int seconds) {
  if (!visible_) return false;
  NOTIFYICONDATAA data = Data();
  // Only the balloon fields are flagged, so the icon and tip set by Show stay as they are.
  data.uFlags = NIF_INFO;
  std::copy_n(text.c_str(), std::min(text.size() + 1, sizeof data.szInfo - 1), data.szInfo);
  std::copy_n(title.c_str(), std::min(title.size() + 1, sizeof data.szInfoTitle - 1),
              data.szInfoTitle);
  // Seconds become milliseconds, so 5 gives 5000. Zero or a negative count sends 0.
  data.uTimeout = seconds > 0 ? static_cast<UINT>(seconds) * 1000u : 0u;
  data.dwInfoFlags = infoFlags;
  return Shell_NotifyIconA(NIM_MODIFY, &data) != FALSE;
}

void TrayIcon::SetExitCaption(const std::string& caption) {
  ModifyMenuA(menu_, kExitItemId, MF_BYCOMMAND | MF_STRING, kExitItemId,
              WithAccessKey(caption, "").c_str());
}

std::string TrayIcon::ExitCaption() const {
  char text[256] = {};
  GetMenuStringA(menu_, kExitItemId, text, sizeof text, MF_BYCOMMAND);
  return text;
}

void TrayIcon::HandleCallback(LPARAM event) {
  if (!enabled_) return;
  // A left click restores the owner only when it is hidden in the tray. Any other left click falls
  // through and is then ignored, because only right-button and context-menu events open the menu.
  if (event == WM_LBUTTONUP && minimizeToTray_ && !IsWindowVisible(owner_)) {
    ShowWindow(owner_, SW_RESTORE);
    SetForegroundWindow(owner_);
    return;
  }
  if (event != WM_RBUTTONUP && event != WM_CONTEXTMENU) return;
  POINT cursor;
  GetCursorPos(&cursor);
  // The menu closes when the user clicks elsewhere only if the owner is in the foreground.
  SetForegroundWindow(owner_);
  TrackPopupMenu(menu_, TPM_RIGHTBUTTON, cursor.x, cursor.y, 0, owner_, nullptr);
  PostMessageA(owner_, WM_NULL, 0, 0);
}

}  // namespace vantrel
