/*
 * Builds the projector's main window and runs its life from creation to destruction. Create
 * registers the class, reads the settings once to choose the title-bar style, makes the window and
 * its children, hooks the application's message filter and accelerator handling, then runs
 * FormCreate. FormCreate writes the movie to the temporary folder, reads its frame size, resets
 * the state flags and applies the settings record line by line, then starts the movie and deletes
 * the file. Show places the window on its first showing, and later activations apply the
 * maximising, the custom position and the fade-in. HandleMessage sends each system message to the
 * matching Form handler.
 */
#include "shell/main_window.h"

#include <algorithm>
#include <exception>

#include "bridge/command_bridge.h"
#include "core/failure.h"
#include "core/files/folder_address.h"
#include "core/settings/settings_lines.h"
#include "core/swf/frame_size.h"
#include "media/embedded_controls.h"
#include "platform/files.h"
#include "platform/system_error.h"
#include "platform/system_info.h"
#include "platform/text.h"
#include "player/create_player.h"
#include "shell/command_registry.h"
#include "shell/fade.h"
#include "shell/movie_file.h"
#include "shell/panel.h"
#include "shell/resource_data.h"
#include "shell/settings_loader.h"
#include "shell/start_modes.h"
#include "shell/startup_variables.h"
#include "shell/window_style.h"

namespace vantrel {
namespace {

using namespace settings_line;

// Runs every millisecond from Create until Timer1Timer reports its work done, or at once for a
// window with a border.
constexpr UINT_PTR kTimer1 = 1;
// A one-shot 100 ms timer set by the off-screen "minimised" size mode.
constexpr UINT_PTR kTimer2 = 2;
// A private message posted to itself, so the window is hidden only after the minimising has
// finished.
constexpr UINT kHideToTray = WM_APP + 21;
// The focus button's control id, which its WM_COMMAND clicks are matched against.
constexpr UINT kButton1Id = 100;

void RegisterMainClass(WNDPROC proc) {
  WNDCLASSEXA cls{};
  cls.cbSize = sizeof cls;
  // A class already registered by an earlier window is reused, because registering it again would
  // fail.
  if (GetClassInfoExA(GetModuleHandleA(nullptr), MainWindow::kClassName, &cls)) return;
  // CS_DBLCLKS makes the system send double-click messages to this class.
  cls.style = CS_DBLCLKS;
  cls.lpfnWndProc = proc;
  cls.hInstance = GetModuleHandleA(nullptr);
  cls.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  cls.lpszClassName = MainWindow::kClassName;
  RegisterClassExA(&cls);
}

// Returns an all-zero rectangle when GetWindowRect fails.
RECT WindowRectOf(HWND window) {
  RECT rect{};
  GetWindowRect(window, &rect);
  return rect;
}

}  // namespace

MainWindow::MainWindow(Application& app, std::string looseMovie)
    : app_(app), looseMovie_(std::move(looseMovie)) {}

MainWindow::~MainWindow() {
  // Both handlers capture `this`; clearing them first means the application never calls into a
  // window being destroyed.
  app_.SetMessageFilter(nullptr);
  app_.SetAcceleratorHandler(nullptr);
  // A menu bar the window shows goes with the window.
  if (!menuBarShown_) DestroyMenu(menuBar_);
  DestroyMenu(contextMenu_);
  tray_.reset();
  player_.reset();
  // WM_DESTROY sets window_ to null, so a window the system has already destroyed is not destroyed
  // twice.
  if (window_) DestroyWindow(window_);
}

void MainWindow::Create() {
  RegisterMainClass(&MainWindow::WindowProc);
  // Creation parameters: the settings decide whether the window has a title bar at all. A line
  // that does not convert is reported when the settings are applied.
  std::string unreadLine;
  // The settings are read here and again in FormCreate, because the title bar has to be fixed in
  // the style before CreateWindowExA runs; any conversion error is ignored at this point.
  state_.NoTitleBar = !ReadSettingsMeaning(LoadSettingsLines(), unreadLine).titleBar;
  WindowStyle style = WindowStyleFor(border_, state_.NoTitleBar);
  // `this` goes in as the creation parameter, and WindowProc stores it at WM_NCCREATE.
  // WS_EX_APPWINDOW gives the owned window a taskbar button, which the no-taskbar-button setting
  // removes again.
  window_ = CreateWindowExA(style.exStyle | WS_EX_APPWINDOW, kClassName, "Form1", style.style, 0, 0,
                            kDesignWidth, kDesignHeight, app_.Window(), nullptr,
                            GetModuleHandleA(nullptr), this);
  if (!window_) throw Failure("Cannot create the main window. " + SystemMessage(GetLastError()));
  CreateChildren();
  // Built after the children, because the filter works on the window it is given.
  inputFilter_ = std::make_unique<InputFilter>(*this, CommandLineParameters());
  // The filter sees every message the loop takes before it is dispatched; a true result stops that
  // message.
  app_.SetMessageFilter([this](MSG& msg) { return (*inputFilter_)(msg); });
  app_.SetAcceleratorHandler([this](MSG& msg) { return TranslateControlAccelerator(msg); });
  // The 1 ms timer has to exist before FormCreate, which may run for a long time.
  SetTimer(window_, kTimer1, 1, nullptr);
  try {
    FormCreate();
  } catch (const std::exception& failure) {
    // The window opens all the same, without the rest of its set-up and without the movie.
    if (!state_.MovieFileName.empty()) DeleteFileA((TempDir() + state_.MovieFileName).c_str());
    // The movie file is named before it is written, so the delete above also covers a copy that
    // failed partway.
    ShowFailure(failure.what());
  }
  // Only the settings give the window its border; one that has a border now never loses it, so
  // the focus click would wait for ever, waking the program every millisecond.
  if (border_ != Border::kNone) KillTimer(window_, kTimer1);
}

void MainWindow::CreateChildren() {
  // Order matters here: the player is a child of Panel2, and the bridge takes the player by
  // reference, so each is made after what it needs.
  tray_ = std::make_unique<TrayIcon>(window_);
  menuBar_ = CreateMenu();
  contextMenu_ = CreatePopupMenu();
  panel2_ = CreatePanel(window_, GetSysColor(COLOR_BTNFACE), true);
  player_ = CreatePlayer(panel2_);
  bridge_ = std::make_unique<CommandBridge>(*player_, window_, AllCommands(), this,
                                            &StandardProjectorCommands());
  player_->OnFSCommand([this](const std::wstring& command, const std::wstring& args) {
    OnMovieCommand(command, args);
  });
  // The marker panel lies inside Panel2, not directly inside the main window.
  markerPanel_ = CreatePanel(panel2_, GetSysColor(COLOR_BTNFACE), false);
  // A zero-sized push button that takes the focus. Its clicks refit the player (see WM_COMMAND).
  button1_ = CreateWindowExA(0, "BUTTON", "", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 0, 0, 0, 0,
                             window_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kButton1Id)),
                             GetModuleHandleA(nullptr), nullptr);
  // Sizes Panel2 to the client area, then the player to the movie area.
  FitPlayerToWindow();
}

void MainWindow::FormCreate() {
  SendMessageA(window_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(app_.Icon()));
  SendMessageA(window_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(app_.Icon()));

  state_.MovieFileName = PickMovieFileName(TempDir());
  const std::string moviePath = TempDir() + state_.MovieFileName;
  WriteMovieFile(moviePath);

  // The frame size in the movie header feeds the size modes that fit the window to the movie, and
  // also CentreMovie.
  const FrameRect frame = ReadSwfHeaderBytes(moviePath);
  state_.MovieWidth = SwfFrameWidth(frame);
  state_.MovieHeight = SwfFrameHeight(frame);

  // Each settings group sets a flag only when its line was read, so every flag is reset first; a
  // short record then leaves these flags false.
  state_.CustomPosition = false;
  state_.FadeDone = false;
  state_.EscapePressed = false;
  state_.DragLeft = false;
  state_.DragRight = false;
  state_.RightClickMenu = false;
  state_.NoScale = false;
  state_.PlayerInputOff = false;
  state_.MenuHeader = false;
  state_.ExitHandlerLabel.clear();

  // The record is loaded from disk a second time, after Create's first read.
  ApplySettings(LoadSettingsLines());
  StartMovie(moviePath);
}

// Lines are applied in order; the first one that does not convert ends the set-up there.
void MainWindow::ApplySettings(const SettingsRecord& record) {
  std::string failure;
  // `linesRead` counts the record lines that converted. Each setting below is applied only when
  // that count reaches its line's position, so every line after a failure keeps its default.
  const SettingsMeaning meaning = ReadSettingsMeaning(record, failure);
  ApplyAppearanceLines(meaning);
  ApplySizeLines(meaning);
  ApplyPlayerLines(meaning);
  ApplyTranslucencyLines(meaning);
  ApplyColourAndTrayLines(meaning);
  // The throw comes only after every group has run, so the lines read before the failing one still
  // take effect.
  if (!failure.empty()) throw Failure(failure);
}

void MainWindow::ApplyAppearanceLines(const SettingsMeaning& m) {
  if (m.linesRead >= kTransparentBackground && m.transparentBackground) {
    SwitchToTransparentBackground();
  }
  if (m.linesRead >= kBorder) SetBorderStyle(m.border);
  if (m.linesRead >= kTitle) SetTitle(m.title);
  if (m.linesRead >= kStayOnTop && m.stayOnTop) {
    SetWindowPos(window_, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
}

void MainWindow::ApplySizeLines(const SettingsMeaning& m) {
  if (m.linesRead >= kSizeMode) {
    // Stored here and applied by the first FormActivate, because maximising before the window is
    // shown would have no effect.
    state_.MaximiseAtActivation = m.sizeMode == SizeMode::kMaximised;
    if (m.sizeMode == SizeMode::kMinimised) {
      // The "minimised" mode fits the window to the movie, then moves it kOffScreenShift pixels to
      // the left, keeping its top, so it starts out hidden from view.
      SetClientSize(state_.MovieWidth, state_.MovieHeight);
      RECT rect = WindowRectOf(window_);
      SetWindowPos(window_, nullptr, -kOffScreenShift, rect.top, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      state_.StartOffScreen = true;
      // Timer2Timer installs the activation handler after 100 ms, and only then may an application
      // activation bring the window back.
      SetTimer(window_, kTimer2, 100, nullptr);
    } else if (m.sizeMode == SizeMode::kMovie) {
      SetClientSize(state_.MovieWidth, state_.MovieHeight);
    } else if (m.sizeMode == SizeMode::kCustom) {
      RECT rect = WindowRectOf(window_);
      // A missing height or width line keeps the current window dimension. These are outer window
      // sizes, not client sizes.
      const int height = m.linesRead >= kHeight ? m.height : rect.bottom - rect.top;
      const int width = m.linesRead >= kWidth ? m.width : rect.right - rect.left;
      SetWindowPos(window_, nullptr, 0, 0, width, height,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }
  if (m.linesRead >= kPosition) {
    // Only the screen-centre choice changes the first placement; any other value keeps the
    // virtual-desktop centring.
    if (m.placement == Placement::kScreenCentre) placement_ = FirstPlacement::kScreenCentre;
    // The custom position is applied again at every activation, by FormActivate.
    if (m.placement == Placement::kCustom) state_.CustomPosition = true;
  }
  // Stored whatever the placement is, but used only while CustomPosition is set.
  if (m.linesRead >= kTop) state_.CustomTop = m.top;
  if (m.linesRead >= kLeft) state_.CustomLeft = m.left;
}

void MainWindow::ApplyPlayerLines(const SettingsMeaning& m) {
  if (m.linesRead >= kQuality) player_->SetQuality2(m.lowQuality ? L"Low" : L"High");
  if (m.linesRead >= kPlayerMenu) player_->SetMenu(m.playerMenu);
  if (m.linesRead >= kLeftButton) {
    state_.DragLeft = m.leftButton == LeftButton::kDrag;
    // "No input" disables the player window when Show runs; it does not change the drag flag.
    if (m.leftButton == LeftButton::kNoInput) state_.PlayerInputOff = true;
  }
  if (m.linesRead >= kRightButton) {
    state_.DragRight = m.rightButton == RightButton::kDrag;
    // A single right-button value decides both flags, so dragging and the host menu never both
    // hold.
    state_.RightClickMenu = m.rightButton == RightButton::kHostMenu;
  }
}

void MainWindow::ApplyTranslucencyLines(const SettingsMeaning& m) {
  if (m.linesRead >= kTranslucent && m.translucent) {
    state_.Translucent = true;
    // Invisible until the first activation fades it in or sets its opacity.
    look_.alphaBlend = true;
    // Alpha 0 with the layered style keeps the window invisible until FormActivate sets its
    // opacity.
    look_.alpha = 0;
    ApplyLayeredLook();
  }
  // AlphaValue takes effect only at activation, after the fade-in; FormActivate keeps its low
  // byte.
  if (m.linesRead >= kOpacity) state_.AlphaValue = m.opacity;
  if (m.linesRead >= kFadeIn) state_.FadeIn = m.fadeIn;
  if (m.linesRead >= kFadeInStep) state_.FadeInStep = m.fadeInStep;
  if (m.linesRead >= kFadeOut) state_.FadeOut = m.fadeOut;
  if (m.linesRead >= kFadeOutStep) state_.FadeOutStep = m.fadeOutStep;
}

void MainWindow::ApplyColourAndTrayLines(const SettingsMeaning& m) {
  if (m.linesRead >= kBase) player_->SetBase(ToWide(m.base));
  // The player gets scale mode 2 for exact fit and 0 otherwise.
  if (m.linesRead >= kExactFit) player_->SetScaleMode(m.exactFit ? 2 : 0);
  if (m.linesRead >= kNoScale) state_.NoScale = m.noScale;
  if (m.linesRead >= kBackingColour && !m.keepBackingColour) {
    SetPanelColour(panel2_, static_cast<COLORREF>(m.backingColour));
  }
  if (m.linesRead >= kBackgroundColour) {
    player_->SetBGColor(ToWide(m.background));
    // The key colour is stored whether or not colour keying is on; it has a visible effect only
    // once colourKeyOn is set.
    look_.colourKey = static_cast<COLORREF>(m.colourKey);
    ApplyLayeredLook();
  }
  if (m.linesRead >= kTrayIcon) {
    if (m.trayIcon) {
      ShowTrayIcon();
    } else {
      tray_->Hide();
      tray_->SetEnabled(false);
    }
  }
  if (m.linesRead >= kNoTaskbarButton && !m.taskbarButton) {
    // Both steps are needed: the application's own window becomes a tool window, and this window
    // loses the style that forces a taskbar button.
    app_.MakeToolWindow();
    SetWindowLongPtrA(
        window_, GWL_EXSTYLE,
        GetWindowLongPtrA(window_, GWL_EXSTYLE) & ~static_cast<LONG_PTR>(WS_EX_APPWINDOW));
  }
  if (m.linesRead >= kStandardCommands) bridge_->SetStandardCommandsOn(m.standardCommands);
  if (m.linesRead >= kLoop) player_->SetLoop(m.loop);
}

void MainWindow::SwitchToTransparentBackground() {
  // The display is switched to 16 bits, then the window is keyed by colour and the player drawn in
  // transparent mode.
  SwitchDisplayTo16Bits();
  look_.colourKeyOn = true;
  ApplyLayeredLook();
  player_->SetWMode(L"transparent");
}

void MainWindow::SetTitle(const std::string& title) {
  SetWindowTextA(window_, title.c_str());
  // The title reaches three places: the window caption, the tray's exit item ("Exit " plus the
  // title) and the application.
  tray_->SetExitCaption("Exit " + title);
  app_.SetTitle(title);
}

void MainWindow::SetBorderStyle(Border border) {
  // Recorded so RestoreSettingsStyle can reapply it; Create also checks it to decide whether the
  // focus-click timer keeps running.
  border_ = border;
  ApplyWindowStyle(window_, WindowStyleFor(border, state_.NoTitleBar));
}

void MainWindow::RestoreSettingsStyle() {
  SetBorderStyle(border_);
}

void MainWindow::FillPanelWithPlayer() {
  // FormResize keeps refilling the panel while this is true; CentreMovie clears it.
  playerAligned_ = true;
  const SIZE area = MovieArea();
  // Unlike FitPlayerToWindow, this also moves the player back to the panel's corner.
  SetWindowPos(player_->Window(), nullptr, 0, 0, area.cx, area.cy, SWP_NOZORDER | SWP_NOACTIVATE);
}

void MainWindow::SetClientSize(int width, int height) {
  RECT rect{0, 0, width, height};
  // The client rectangle grows outward to the window rectangle for the current style, ex-style and
  // attached menu; left and top turn negative, so the outer size is right minus left.
  AdjustWindowRectEx(&rect, static_cast<DWORD>(GetWindowLongPtrA(window_, GWL_STYLE)),
                     GetMenu(window_) != nullptr,
                     static_cast<DWORD>(GetWindowLongPtrA(window_, GWL_EXSTYLE)));
  SetWindowPos(window_, nullptr, 0, 0, rect.right - rect.left, rect.bottom - rect.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void MainWindow::ApplyLayeredLook() {
  LONG_PTR exStyle = GetWindowLongPtrA(window_, GWL_EXSTYLE);
  // With neither translucency nor colour key, the window leaves the layered style altogether.
  if (!look_.alphaBlend && !look_.colourKeyOn) {
    SetWindowLongPtrA(window_, GWL_EXSTYLE, exStyle & ~static_cast<LONG_PTR>(WS_EX_LAYERED));
    return;
  }
  SetWindowLongPtrA(window_, GWL_EXSTYLE, exStyle | WS_EX_LAYERED);
  DWORD flags = (look_.alphaBlend ? LWA_ALPHA : 0) | (look_.colourKeyOn ? LWA_COLORKEY : 0);
  // When only the colour key is on, opacity 255 keeps the rest of the window fully opaque.
  SetLayeredWindowAttributes(window_, look_.colourKey, look_.alphaBlend ? look_.alpha : 255, flags);
}

void MainWindow::WriteMovieFile(const std::string& moviePath) const {
  // With no loose movie, the movie carried in the "FLASHRES" resource is written out instead.
  if (looseMovie_.empty()) return WriteResourceToFile("FLASHRES", moviePath);
  // FALSE lets the copy overwrite an existing file of the same name.
  if (!CopyFileA(looseMovie_.c_str(), moviePath.c_str(), FALSE)) {
    throw Failure("Cannot open file \"" + looseMovie_ + "\". " + SystemMessage(GetLastError()));
  }
}

// The movie file exists only while this runs; whatever fails, the start-up variables are set,
// the base address is pointed at the current folder and the file is deleted.
void MainWindow::StartMovie(const std::string& moviePath) {
  HANDLE kept = INVALID_HANDLE_VALUE;
  std::exception_ptr failure;
  try {
    player_->SetMovie(ToWide(moviePath));
    // Opened with read sharing only, so while the variables and base are set the file cannot be
    // opened for writing or deleted elsewhere. It is closed just before this method's own delete.
    kept = CreateFileA(moviePath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
    if (kept == INVALID_HANDLE_VALUE) {
      throw Failure("Cannot open file \"" + moviePath + "\". " + SystemMessage(GetLastError()));
    }
  } catch (...) {
    // The failure is held back until the variables, the base and the delete below have been done.
    failure = std::current_exception();
  }
  for (const auto& [name, value] : StartupVariables())
    player_->SetVariable(ToWide(name), ToWide(value));
  // A loose movie loads what lies beside it, as it does in a browser.
  const std::string baseFolder =
      looseMovie_.empty() ? CurrentFolder() : looseMovie_.substr(0, looseMovie_.rfind('\\'));
  player_->SetBase(ToWide(FolderAddress(baseFolder)));
  if (kept != INVALID_HANDLE_VALUE) CloseHandle(kept);
  DeleteFileA(moviePath.c_str());
  if (failure) std::rethrow_exception(failure);
}

void MainWindow::Show() {
  // The player window is disabled when the "no input" left-button setting was read.
  if (state_.PlayerInputOff) EnableWindow(player_->Window(), FALSE);
  GetCursorPos(&state_.StartCursor);
  PlaceAtFirstShow();
  ShowWindow(window_, SW_SHOW);
  UpdateWindow(window_);
}

void MainWindow::PlaceAtFirstShow() {
  // Placement happens once; later showings keep wherever the window was left.
  if (shownOnce_) return;
  shownOnce_ = true;
  RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  if (placement_ == FirstPlacement::kDesktopCentre) {
    // The default centres on the virtual desktop across all monitors. With a virtual screen from
    // -1920 spanning 3840 and a window 565 wide, left = -1920 + (3840 - 565) / 2 = -283.
    area = {GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
            GetSystemMetrics(SM_XVIRTUALSCREEN) + GetSystemMetrics(SM_CXVIRTUALSCREEN),
            GetSystemMetrics(SM_YVIRTUALSCREEN) + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
  }
  RECT rect = WindowRectOf(window_);
  int width = rect.right - rect.left;
  int height = rect.bottom - rect.top;
  int left = area.left + (area.right - area.left - width) / 2;
  int top = area.top + (area.bottom - area.top - height) / 2;
  SetWindowPos(window_, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void MainWindow::FormActivate() {
  // When the configuration window takes over, nothing else in the activation runs.
  if (ShowConfigurationIfAsked()) return;
  if (state_.MaximiseAtActivation) {
    // Cleared first, so only the first activation maximises.
    state_.MaximiseAtActivation = false;
    ShowWindow(window_, SW_MAXIMIZE);
  }
  if (state_.CustomPosition) {
    SetWindowPos(window_, nullptr, state_.CustomLeft, state_.CustomTop, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  // Each activation while the flag holds moves the window kOffScreenShift further left;
  // OnApplicationActivated moves it back once and clears the flag.
  if (state_.StartOffScreen) MoveBy(-kOffScreenShift);
  // The player is refitted only when the focus button really took the focus in the visible,
  // enabled, active window.
  if (IsWindowVisible(window_) && IsWindowEnabled(window_) && FocusIfActive(button1_)) {
    FitPlayerToWindow();
  }
  RunFadeIn(
      state_,
      [this](int opacity) {
        look_.alpha = static_cast<BYTE>(opacity);
        ApplyLayeredLook();
      },
      [this] { app_.ProcessMessages(); });
  if (state_.Translucent) {
    // The final opacity comes after the fade, so a translucent window ends at its configured
    // value.
    look_.alpha = static_cast<BYTE>(state_.AlphaValue & 0xFF);
    look_.alphaBlend = true;
    ApplyLayeredLook();
  }
}

void MainWindow::MoveBy(int dx) {
  RECT rect = WindowRectOf(window_);
  SetWindowPos(window_, nullptr, rect.left + dx, rect.top, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Focus moves only within the active window; an inactive one is not brought forward by it.
bool MainWindow::FocusIfActive(HWND control) {
  if (GetActiveWindow() != window_) return false;
  SetFocus(control);
  // True only when the focus really landed on the control.
  return GetFocus() == control;
}

void MainWindow::FitPlayerToWindow() {
  RECT client{};
  GetClientRect(window_, &client);
  SetWindowPos(panel2_, nullptr, 0, 0, client.right, client.bottom, SWP_NOZORDER | SWP_NOACTIVATE);
  LayOutStatusBars();
  const SIZE area = MovieArea();
  // SWP_NOMOVE: the player is resized to the movie area but keeps its current position.
  SetWindowPos(player_->Window(), nullptr, 0, 0, area.cx, area.cy,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  InvalidateRect(window_, nullptr, FALSE);
  UpdateWindow(window_);
}

void MainWindow::CentreMovie() {
  // Only the no-scale setting shows the movie at its own frame size.
  if (!state_.NoScale) return;
  playerAligned_ = false;
  const SIZE area = MovieArea();
  // Area 800x600 with a 550x400 movie puts the player at (125, 100). An area smaller than the
  // movie gives negative offsets, which crop the movie evenly.
  SetWindowPos(player_->Window(), nullptr, (area.cx - state_.MovieWidth) / 2,
               (area.cy - state_.MovieHeight) / 2, state_.MovieWidth, state_.MovieHeight,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

SIZE MainWindow::MovieArea() const {
  RECT panel{};
  GetClientRect(panel2_, &panel);
  LONG height = panel.bottom;
  for (HWND bar : statusBars_) height -= WindowRectOf(bar).bottom - WindowRectOf(bar).top;
  // Bars taller than the panel would make the height negative, so it is clamped to zero.
  return {panel.right, std::max<LONG>(height, 0)};
}

// The bars keep their heights, the oldest at the bottom and each later one above.
void MainWindow::LayOutStatusBars() {
  RECT panel{};
  GetClientRect(panel2_, &panel);
  int bottom = panel.bottom;
  for (HWND bar : statusBars_) {
    // Panel height 400 with bars of 20 and 22: the first bar goes at y 380, the second at 358.
    const int height = WindowRectOf(bar).bottom - WindowRectOf(bar).top;
    bottom -= height;
    SetWindowPos(bar, nullptr, 0, bottom, panel.right, height, SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

void MainWindow::FormPaint() {
  PAINTSTRUCT paint;
  // An empty BeginPaint/EndPaint pair validates the update region, so WM_PAINT is not sent again.
  BeginPaint(window_, &paint);
  EndPaint(window_, &paint);
  CentreMovie();
  FocusIfActive(player_->Window());
}

void MainWindow::FormResize() {
  RECT client{};
  GetClientRect(window_, &client);
  SetWindowPos(panel2_, nullptr, 0, 0, client.right, client.bottom, SWP_NOZORDER | SWP_NOACTIVATE);
  LayOutStatusBars();
  if (playerAligned_) FillPanelWithPlayer();
  // Centring needs the movie's temporary file to still exist; StartMovie deletes it, so this step
  // runs only during set-up.
  if (!state_.MovieFileName.empty() && FileExists(TempDir() + state_.MovieFileName)) CentreMovie();
  FocusIfActive(button1_);
  FitPlayerToWindow();
}

void MainWindow::Timer2Timer() {
  // One shot: the timer is removed at its first tick.
  KillTimer(window_, kTimer2);
  activationHandlerInstalled_ = true;
}

void MainWindow::OnApplicationActivated() {
  // Nothing happens before Timer2Timer has run, or when the window never started off the screen.
  if (!activationHandlerInstalled_ || !state_.StartOffScreen) return;
  MoveBy(kOffScreenShift);
  state_.StartOffScreen = false;
}

void MainWindow::OnMovieCommand(const std::wstring& command, const std::wstring& args) {
  bridge_->ShockwaveFlash1FSCommand(command, args);
}

bool MainWindow::TranslateControlAccelerator(MSG& msg) {
  // The player is asked first; only a message it leaves is offered to the embedded controls of the
  // bridge's host.
  if (player_ && player_->TranslateAccelerator(msg)) return true;
  return bridge_ && bridge_->Host().Family<EmbeddedControls>().TranslateAccelerator(msg);
}

void MainWindow::ShowFailure(const std::string& message) {
  // The box has no owner window, so it can show even when the main window is half made.
  MessageBoxA(nullptr, message.c_str(), app_.Title().c_str(), MB_OK | MB_ICONERROR);
}

LRESULT CALLBACK MainWindow::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
    // The `this` passed to CreateWindowExA is stored here. Messages that arrive before WM_NCCREATE
    // find no stored pointer.
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* self = reinterpret_cast<MainWindow*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  // Until CreateChildren has made the player, every message gets default handling, which keeps the
  // handlers away from half-built members.
  if (!self || !self->player_) return DefWindowProcA(window, message, wParam, lParam);
  return self->HandleMessage(message, wParam, lParam);
}

LRESULT MainWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ACTIVATE: {
      // Default handling runs first (it sets the focus), and FormActivate then works on the window
      // as activated.
      LRESULT result = DefWindowProcA(window_, message, wParam, lParam);
      if (LOWORD(wParam) != WA_INACTIVE) FormActivate();
      return result;
    }
    case WM_ACTIVATEAPP:
      if (wParam) OnApplicationActivated();
      return 0;
    case WM_PAINT:
      FormPaint();
      return 0;
    case WM_ERASEBKGND:
      // Reports the background as erased so the system never paints over the player, which avoids
      // flicker.
      return 1;
    case WM_SIZE:
      // Minimised into the tray: the window leaves the taskbar until the tray icon restores it.
      // Hidden once the minimising is over, or its end would show the window again.
      if (wParam == SIZE_MINIMIZED && tray_->MinimizeToTray())
        PostMessageA(window_, kHideToTray, 0, 0);
      FormResize();
      return 0;
    case kHideToTray:
      if (IsIconic(window_)) ShowWindow(window_, SW_HIDE);
      return 0;
    case WM_TIMER:
      if (wParam == kTimer1 && Timer1Timer()) KillTimer(window_, kTimer1);
      if (wParam == kTimer2) Timer2Timer();
      return 0;
    case WM_COMMAND:
      if (LOWORD(wParam) == kButton1Id && HIWORD(wParam) == BN_CLICKED) FitPlayerToWindow();
      // Menu commands carry a zero notification code and no control handle; accelerator and
      // control commands do not match this.
      if (HIWORD(wParam) == 0 && lParam == 0) MenuPicked(LOWORD(wParam));
      return 0;
    case WM_MEASUREITEM: {
      auto* item = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
      // Non-menu items, or no menu handler, fall through to default handling.
      if (item->CtlType != ODT_MENU || !menuHandler_) break;
      menuHandler_->Measure(*item);
      return TRUE;
    }
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      if (item->CtlType != ODT_MENU || !menuHandler_) break;
      menuHandler_->Draw(*item);
      return TRUE;
    }
    case TrayIcon::kCallbackMessage:
      // Balloon events are handled before the tray icon's own handling of the same callback.
      TrayBalloonEvent(lParam);
      tray_->HandleCallback(lParam);
      return 0;
    case WM_CLOSE:
      // Default handling is skipped, so the window is destroyed only through FormClose, and only
      // after FormCloseQuery allows it.
      if (FormCloseQuery()) FormClose();
      return 0;
    // The system ending the session asks as a close request does; once it ends, the window goes.
    case WM_QUERYENDSESSION:
      return FormCloseQuery() ? TRUE : FALSE;
    case WM_ENDSESSION:
      if (wParam) FormClose();
      return 0;
    case WM_DESTROY:
      tray_->Hide();
      KillTimer(window_, kTimer1);
      KillTimer(window_, kTimer2);
      // Cleared so the destructor does not destroy it again. The quit message then ends the
      // message loop.
      window_ = nullptr;
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcA(window_, message, wParam, lParam);
}

}  // namespace vantrel
