/*
 * Provides TestWindow, a real top-level Win32 window that is never shown and that implements
 * HostWindow for the menu tests, and RecordedWindowState, where it notes what commands ask of it
 * instead of acting. It owns a menu bar, a context menu and a tray menu made at construction, with
 * the tray seeded with an exit item, and it keeps the bar on the window only while the bar has
 * headers. Commands register their menu handler through SetMenuHandler, and tests reach that
 * handler directly through menuHandler.
 */
#pragma once
#include <windows.h>
// Needs the types of windows.h.
#include <commctrl.h>

#include <optional>
#include <string>
#include <vector>

#include "bridge/host_window.h"

namespace vantrel {

// What the commands ask of the main window, recorded where the main window would act on it later
// (input filter, close sequence, layered look, tray icon).
struct RecordedWindowState {
  bool EscapePressed = false;
  bool ForceClose = false;
  std::string ExitHandlerLabel;
  bool DragLeft = false;
  bool KeypressExits = false;
  bool MouseMoveExits = false;
  std::string SingleDropVariable;
  std::string MultipleDropVariable;
  std::string BalloonLabel;
  bool NoScale = false;
  bool alphaBlend = false;
  // Starts fully opaque; only MakeTranslucent with a value changes it.
  BYTE alpha = 255;
  bool colourKeyOn = false;
  COLORREF colourKey = 0;
  bool minimizeToTray = false;
  // Changed only through SetContextMenuEnabled.
  bool contextMenuEnabled = false;
};

// A real top-level window standing in for the main window, with real menus (the tray menu
// holding its exit item) and status bars.
class TestWindow final : public HostWindow {
 public:
  // The id the constructor gives the tray's exit item.
  static constexpr UINT kExitItemId = 1001;
  static constexpr char kTitle[] = "Test Program";

  TestWindow() {
    window_ = CreateWindowExA(0, "STATIC", "Test", WS_OVERLAPPEDWINDOW, 50, 60, 300, 200, nullptr,
                              nullptr, GetModuleHandleA(nullptr), nullptr);
    // The tray starts with this item, so tests see "&Exit Test" at tray position 0 with its E
    // already taken as an access key.
    AppendMenuA(tray_, MF_STRING, kExitItemId, "&Exit Test");
  }
  ~TestWindow() {
    // A menu set on a window is destroyed along with the window, so the bar is destroyed here only
    // when it is not attached.
    if (GetMenu(window_) != bar_) DestroyMenu(bar_);
    DestroyMenu(context_);
    DestroyMenu(tray_);
    DestroyWindow(window_);
  }

  HWND Handle() const override { return window_; }
  HWND FocusButton() const override { return window_; }
  RecordedWindowState& State() { return state_; }

  void RequestClose() override { ++closeRequests; }
  // Only marks the escape flag; unlike CloseOnMovieBehalf, it neither forces nor requests a close.
  void ExpectSystemClose() override { state_.EscapePressed = true; }
  void CloseOnMovieBehalf() override {
    state_.EscapePressed = true;
    state_.ForceClose = true;
    RequestClose();
  }
  void SetExitHandlerLabel(const std::string& label) override { state_.ExitHandlerLabel = label; }
  // lookApplied counts each call; an empty opacity turns blending on but keeps the previous alpha.
  void MakeTranslucent(std::optional<BYTE> opacity) override {
    state_.alphaBlend = true;
    if (opacity) state_.alpha = *opacity;
    ++lookApplied;
  }
  void SetColourKeyOn(bool on) override {
    state_.colourKeyOn = on;
    ++lookApplied;
  }
  void SetColourKey(COLORREF colour) override {
    state_.colourKey = colour;
    ++lookApplied;
  }
  void SetNoScale(bool noScale) override { state_.NoScale = noScale; }
  void RestoreSettingsStyle() override {}
  void FillPanelWithPlayer() override {}
  void FormResize() override {}
  void FitPlayerToWindow() override {}
  void SetFullScreen(bool on) override { fullScreen = on; }
  void SetTrapAllKeys(bool on) override { trapAllKeys = on; }
  void SetLeftButtonDrags(bool drags) override { state_.DragLeft = drags; }
  void SetKeypressExits() override { state_.KeypressExits = true; }
  void SetMouseMoveExits() override { state_.MouseMoveExits = true; }
  void SetSingleDropVariable(const std::string& name) override { state_.SingleDropVariable = name; }
  void SetMultipleDropVariable(const std::string& name) override {
    state_.MultipleDropVariable = name;
  }
  void ShowTrayIcon() override {}
  void HideTrayIcon() override {}
  void ShowTrayBalloon(const std::string&, const std::string&, DWORD, int) override {}
  void SetBalloonLabel(const std::string& label) override { state_.BalloonLabel = label; }
  void SetMinimizeToTray(bool on) override { state_.minimizeToTray = on; }
  std::string ApplicationTitle() const override { return kTitle; }
  void ProcessMessages() override {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  }
  HMENU Menu(HostMenu menu) override {
    // Any value other than the bar or the context menu falls through to the tray menu.
    return menu == HostMenu::kMenuBar ? bar_ : menu == HostMenu::kContext ? context_ : tray_;
  }
  // The bar is shown only while it has at least one header; an empty bar is taken off the window.
  void MenuBarChanged() override { SetMenu(window_, GetMenuItemCount(bar_) > 0 ? bar_ : nullptr); }
  void SetContextMenuEnabled(bool enabled) override { state_.contextMenuEnabled = enabled; }
  void SetMenuHandler(MenuHandler* handler) override { menuHandler = handler; }
  HWND AddStatusBar() override {
    // Registers the status bar class each time before a zero-sized bar is created as a child of
    // the window.
    const INITCOMMONCONTROLSEX classes{sizeof classes, ICC_BAR_CLASSES};
    InitCommonControlsEx(&classes);
    statusBars.push_back(CreateWindowExA(0, STATUSCLASSNAMEA, "", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0,
                                         window_, nullptr, GetModuleHandleA(nullptr), nullptr));
    return statusBars.back();
  }

  int closeRequests = 0;
  int lookApplied = 0;
  bool fullScreen = false;
  bool trapAllKeys = false;
  MenuHandler* menuHandler = nullptr;
  std::vector<HWND> statusBars;

 private:
  HWND window_ = nullptr;
  // Initialised in declaration order before the constructor body runs, so tray_ already exists
  // when the exit item is appended.
  HMENU bar_ = CreateMenu();
  HMENU context_ = CreatePopupMenu();
  HMENU tray_ = CreatePopupMenu();
  RecordedWindowState state_;
};

}  // namespace vantrel
