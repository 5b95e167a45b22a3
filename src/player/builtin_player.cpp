/*
 * Runs a movie in a child window with the portable engine, with no installed control needed.
 * Window messages drive everything on one thread: a frame timer calls Tick, a second timer runs
 * the movie's interval timers, and input messages become engine calls, each first bringing the
 * engine's clock up to the performance counter. The ticking_ flag marks when the movie's scripts
 * are running; a movie asked for meanwhile waits in pendingMovie_ until AfterScripts has
 * rescheduled timers, redrawn and then loads it. A failed load swaps in a fresh engine, and
 * NewEngine reapplies the stored settings so they survive the swap.
 */
#include "player/builtin_player.h"

#include <shellapi.h>

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <iterator>
#include <optional>
#include <vector>

#include "platform/text.h"
#include "player/gdi_fonts.h"
#include "player/system_clipboard.h"

namespace vantrel {
namespace {

constexpr wchar_t kClassName[] = L"VantrelPlayer";
// Identifies the per-frame timer; HandleMessage tells it apart from kIntervalTimer by the WM_TIMER
// wParam.
constexpr UINT_PTR kFrameTimer = 1;
// Set for the next interval or timeout the movie waits for, so they fire between frames.
constexpr UINT_PTR kIntervalTimer = 2;
// Posted when a movie is loaded, so its first frame runs as soon as the message loop does.
constexpr UINT kFirstFrame = WM_APP + 1;
// The text of the PlayerError that GetVariable throws when there is no movie or no such variable.
constexpr const char* kUnspecifiedError = "Unspecified error";

// Quality2 is "High" or "Low" (any letter case); anything else draws as "High".
player::Quality QualityOf(const std::wstring& quality) {
  return _wcsicmp(quality.c_str(), L"Low") == 0 ? player::Quality::Low : player::Quality::High;
}

// Registered once per process: a second player finds the class already there and returns early.
void RegisterPlayerClass() {
  WNDCLASSEXW cls{};
  cls.cbSize = sizeof cls;
  if (GetClassInfoExW(GetModuleHandleW(nullptr), kClassName, &cls)) return;
  cls.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
  cls.hInstance = GetModuleHandleW(nullptr);
  cls.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  cls.lpszClassName = kClassName;
  // A placeholder procedure: the constructor swaps in WindowProc after creation, once the window
  // can find its player.
  cls.lpfnWndProc = DefWindowProcW;
  RegisterClassExW(&cls);
}

// "#RRGGBB" (the "#" may be left out) as a Windows colour; nothing for any other text.
bool ParseColourText(const std::wstring& text, COLORREF& colour) {
  // Example: "#FF8000" leaves "FF8000", which wcstoul reads as 0xFF8000, giving RGB(255, 128, 0);
  // "FF8000" parses the same way.
  std::wstring digits = !text.empty() && text[0] == L'#' ? text.substr(1) : text;
  if (digits.size() != 6 ||
      digits.find_first_not_of(L"0123456789abcdefABCDEF") != std::wstring::npos) {
    return false;
  }
  unsigned long rgb = std::wcstoul(digits.c_str(), nullptr, 16);
  colour = RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
  return true;
}

// Compares only as many characters as the prefix has, so any text that begins with it matches.
bool StartsWithNoCase(const std::wstring& text, const wchar_t* prefix) {
  return _wcsnicmp(text.c_str(), prefix, std::wcslen(prefix)) == 0;
}

// A drive letter ("C:...") or a leading slash or backslash counts as absolute; everything else is
// resolved against the base.
bool IsRelativePath(const std::wstring& path) {
  return !(path.size() >= 2 && path[1] == L':') &&
         !(!path.empty() && (path[0] == L'\\' || path[0] == L'/'));
}

// A movie address as a file path: "file:///" addresses and paths relative to a "file:///" base.
// Addresses of other schemes give an empty path: the built-in player reads local files only.
std::wstring MoviePath(const std::wstring& url, const std::wstring& base) {
  std::wstring path = url;
  if (StartsWithNoCase(path, L"file:///")) {
    path = path.substr(8);
  } else if (path.find(L"://") != std::wstring::npos) {
    return {};
  } else if (IsRelativePath(path) && StartsWithNoCase(base, L"file:///")) {
    std::wstring folder = base.substr(8);
    if (!folder.empty() && folder.back() != L'/' && folder.back() != L'\\') folder += L'/';
    path = folder + path;
  }
  for (wchar_t& c : path) {
    if (c == L'/') c = L'\\';
  }
  return path;
}

// readable reports only whether the file opened, so LoadFile can tell a file that cannot be opened
// from one whose bytes the engine rejects.
std::vector<uint8_t> ReadWholeFile(const std::wstring& path, bool& readable) {
  readable = false;
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return {};
  readable = true;
  std::vector<uint8_t> bytes;
  LARGE_INTEGER size{};
  // An empty file, one of 2 GiB or more, or one whose size cannot be read, gives empty bytes while
  // readable stays true; the cap keeps the whole file inside one ReadFile's DWORD count.
  if (GetFileSizeEx(file, &size) && size.QuadPart > 0 && size.QuadPart < (1LL << 31)) {
    bytes.resize(static_cast<size_t>(size.QuadPart));
    DWORD read = 0;
    if (!ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr)) read = 0;
    // A failed or short read shrinks the buffer to the bytes actually received.
    bytes.resize(read);
  }
  CloseHandle(file);
  return bytes;
}

}  // namespace

BuiltinPlayer::BuiltinPlayer(HWND parent) {
  std::unique_ptr<AudioSink> sink = OpenWaveOut();
  // Without a sound device the silent sink keeps the mixer draining at playing pace, so the engine
  // always has an output to mix through.
  audio_ = std::make_unique<AudioOutput>(mixer_, sink ? std::move(sink) : SilentSink());
  QueryPerformanceFrequency(&clockFrequency_);
  QueryPerformanceCounter(&clockReading_);
  // The engine exists before the window does, so NewEngine skips the clipboard and display size
  // here; the lines after the window is made supply both.
  NewEngine();
  RegisterPlayerClass();
  RECT area{};
  GetClientRect(parent, &area);
  window_ = CreateWindowExW(0, kClassName, L"",
                            WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_TABSTOP, 0, 0, area.right,
                            area.bottom, parent, nullptr, GetModuleHandleW(nullptr), nullptr);
  // The user data is set before the procedure is swapped, so WindowProc finds the player from the
  // first message it sees.
  SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&BuiltinPlayer::WindowProc));
  engine_->SetDisplaySize(area.right, area.bottom);
  engine_->SetClipboard(std::make_shared<SystemClipboard>(window_));
}

BuiltinPlayer::~BuiltinPlayer() {
  if (window_) DestroyWindow(window_);
}

LRESULT CALLBACK BuiltinPlayer::WindowProc(HWND window, UINT message, WPARAM wParam,
                                           LPARAM lParam) {
  auto* self = reinterpret_cast<BuiltinPlayer*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  // Messages arriving after WM_DESTROY has cleared the user data go to the default handling and
  // never reach a destroyed player.
  if (!self) return DefWindowProcW(window, message, wParam, lParam);
  return self->HandleMessage(message, wParam, lParam);
}

LRESULT BuiltinPlayer::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  // The host's input filter has seen each input message before it gets here; system keys
  // still go on to the default handling (Alt+F4, the window menu).
  if (IsInput(message)) {
    // The movie's handlers run here; a movie they load waits until they are done.
    const bool nested = ticking_;
    ticking_ = true;
    const bool handled = Input(message, wParam, lParam);
    ticking_ = nested;
    if (!nested) AfterScripts();
    if (handled) return 0;
  }
  switch (message) {
    case WM_TIMER:
      if (wParam == kFrameTimer) Tick();
      if (wParam == kIntervalTimer) RunTimers();
      return 0;
    case kFirstFrame:
      Tick();
      return 0;
    case WM_ERASEBKGND:
      // Claims the background as erased, because Paint covers the whole client area from the frame
      // buffer.
      return 1;
    case WM_PAINT:
      Paint();
      return 0;
    case WM_MOUSEACTIVATE:
      SetFocus(window_);
      return MA_ACTIVATE;
    case WM_SETCURSOR:
      // Only the client area takes the movie's cursor; over other hit-test areas the default
      // handling picks the cursor.
      if (LOWORD(lParam) == HTCLIENT && !engine_->CursorVisible()) {
        SetCursor(nullptr);
        return TRUE;
      }
      if (LOWORD(lParam) == HTCLIENT && engine_->HandCursor()) {
        SetCursor(LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_HAND)));
        return TRUE;
      }
      break;
    case WM_DESTROY: {
      HWND window = window_;
      KillTimer(window, kFrameTimer);
      KillTimer(window, kIntervalTimer);
      // From here on WindowProc sends everything to DefWindowProcW, and a null window_ turns
      // StartFrames, StopFrames and ScheduleTimers into no-ops.
      SetWindowLongPtrW(window, GWLP_USERDATA, 0);
      window_ = nullptr;
      return DefWindowProcW(window, message, wParam, lParam);
    }
  }
  return DefWindowProcW(window_, message, wParam, lParam);
}

void BuiltinPlayer::SetMovie(const std::wstring& path) {
  LoadFile(path);
}

void BuiltinPlayer::LoadFile(const std::wstring& path) {
  // Loading now would replace the engine under the running scripts; AfterScripts picks up the path
  // once they finish.
  if (ticking_) {
    pendingMovie_ = path;
    return;
  }
  // The old movie's timers stop first so none of them fire into the newly loaded movie.
  StopFrames();
  bool readable = false;
  std::vector<uint8_t> bytes =
      path.empty() ? std::vector<uint8_t>{} : ReadWholeFile(path, readable);
  try {
    engine_->Load(bytes);
    engine_->SetLoop(loop_);
    // The movie's clock starts now.
    QueryPerformanceCounter(&clockReading_);
    StartFrames();
  } catch (const player::SwfError& error) {
    // Nothing of the old movie plays on; the user learns why the new one does not play. No
    // movie at all (an empty path) is no failure.
    NewEngine();
    // When the file opened, the engine's reason is shown; otherwise the generic "cannot be read".
    if (!path.empty()) ShowLoadFailure(path, readable ? error.message : "the file cannot be read");
  }
  Redraw();
}

void BuiltinPlayer::StartFrames() {
  if (!window_) return;
  double rate = engine_->Header().frameRate;
  // A zero, negative or NaN frame rate fails the test and falls back to 12 frames per second.
  if (!(rate > 0)) rate = 12.0;
  // Rounds to whole milliseconds: 24 fps gives 41.67 + 0.5, so 42 ms; 120 fps gives 8, which is
  // raised to USER_TIMER_MINIMUM.
  UINT interval = static_cast<UINT>(1000.0 / rate + 0.5);
  SetTimer(window_, kFrameTimer, interval < USER_TIMER_MINIMUM ? USER_TIMER_MINIMUM : interval,
           nullptr);
  // Posted so the first frame runs as soon as the message loop does, not one interval later.
  PostMessageW(window_, kFirstFrame, 0, 0);
}

void BuiltinPlayer::StopFrames() {
  if (!window_) return;
  KillTimer(window_, kFrameTimer);
  KillTimer(window_, kIntervalTimer);
}

void BuiltinPlayer::RunTimers() {
  // An interval timer firing inside a running frame is dropped; the AfterScripts after that frame
  // sets the timer again from the engine's next due time.
  if (ticking_ || !engine_->Loaded()) return;
  ticking_ = true;
  UpdateClock();
  engine_->RunTimers();
  ticking_ = false;
  AfterScripts();
}

void BuiltinPlayer::AfterScripts() {
  ScheduleTimers();
  Redraw();
  if (pendingMovie_) {
    // The optional is emptied before LoadFile, so that load starts with no movie waiting.
    std::wstring path = std::move(*pendingMovie_);
    pendingMovie_.reset();
    LoadFile(path);
  }
}

void BuiltinPlayer::ScheduleTimers() {
  if (!window_) return;
  std::optional<double> wait = engine_->MillisecondsToNextTimer();
  if (!wait) {
    KillTimer(window_, kIntervalTimer);
    return;
  }
  // Rounds up so the timer never fires early: a 2.3 ms wait becomes 3, then is raised to
  // USER_TIMER_MINIMUM; waits beyond 0x7FFFFFFF ms are capped.
  double ms = std::ceil(*wait);
  UINT delay = ms < USER_TIMER_MINIMUM ? USER_TIMER_MINIMUM
                                       : static_cast<UINT>(std::min(ms, 0x7FFFFFFF * 1.0));
  SetTimer(window_, kIntervalTimer, delay, nullptr);
}

void BuiltinPlayer::Tick() {
  // A command that shows a dialog pumps messages inside the frame; the frame is not re-entered.
  if (ticking_ || !engine_->Loaded()) return;
  ticking_ = true;
  try {
    UpdateClock();
    engine_->Tick();
  } catch (const player::SwfError&) {
    // A frame that throws stops the frame and interval timers; the movie stays loaded but no
    // longer advances on its own.
    StopFrames();
  }
  ticking_ = false;
  AfterScripts();
}

void BuiltinPlayer::NewEngine() {
  // Each new engine gets the stored settings below, so a swap after a failed load keeps scale
  // mode, menu and quality.
  engine_ = std::make_unique<player::Engine>(static_cast<player::EngineHost&>(*this));
  engine_->SetDeviceFonts(std::make_shared<GdiFonts>());
  engine_->SetMixer(mixer_);
  if (window_) engine_->SetClipboard(std::make_shared<SystemClipboard>(window_));
  engine_->SetScaleMode(stageScaleMode_);
  engine_->SetShowMenu(menu_);
  engine_->SetQuality(QualityOf(quality_));
  RECT area{};
  if (window_ && GetClientRect(window_, &area)) engine_->SetDisplaySize(area.right, area.bottom);
}

void BuiltinPlayer::ShowLoadFailure(const std::wstring& path, const std::string& reason) {
  if (loadFailureReport_) {
    loadFailureReport_(path, reason);
    return;
  }
  std::wstring text = L"The movie \"" + path + L"\" cannot be played: " + ToWide(reason) + L".";
  HWND owner = window_ ? GetAncestor(window_, GA_ROOT) : nullptr;
  MessageBoxW(owner, text.c_str(), L"Vantrel", MB_OK | MB_ICONERROR);
}

double BuiltinPlayer::ClockMilliseconds() {
  LARGE_INTEGER now{};
  QueryPerformanceCounter(&now);
  // Without a usable counter frequency the engine's clock falls back to the system tick count.
  if (clockFrequency_.QuadPart <= 0) return static_cast<double>(GetTickCount64());
  return static_cast<double>(now.QuadPart) * 1000.0 / static_cast<double>(clockFrequency_.QuadPart);
}

void BuiltinPlayer::UpdateClock() {
  LARGE_INTEGER now{};
  QueryPerformanceCounter(&now);
  if (clockFrequency_.QuadPart > 0) {
    // Adds the time since the last reading: a frequency of 10,000,000 and a difference of 250,000
    // counts gives 25 ms.
    engine_->AdvanceClock(static_cast<double>(now.QuadPart - clockReading_.QuadPart) * 1000.0 /
                          static_cast<double>(clockFrequency_.QuadPart));
  }
  // The reading moves on even when the engine was not advanced, so elapsed time is never counted
  // twice.
  clockReading_ = now;
}

bool BuiltinPlayer::IsInput(UINT message) {
  switch (message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP:
    case WM_CHAR:
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_LBUTTONUP:
    case WM_MOUSEWHEEL:
    // WM_SIZE and WM_SETFOCUS are treated as input too, so movie handlers they trigger get the
    // same ticking_ guard and AfterScripts.
    case WM_SIZE:
    case WM_SETFOCUS:
      return true;
  }
  return false;
}

// True when the message was input the movie takes and nothing else needs.
bool BuiltinPlayer::Input(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      KeyDown(wParam);
      // A WM_SYSKEYDOWN is not claimed, so Alt combinations still reach DefWindowProcW.
      return message == WM_KEYDOWN;
    case WM_KEYUP:
    case WM_SYSKEYUP:
      UpdateClock();
      // A key-up carries no character, so the one its key-down typed is taken from keyAscii_.
      engine_->KeyUp(static_cast<int>(wParam & 0xFF), keyAscii_[wParam & 0xFF]);
      return message == WM_KEYUP;
    case WM_CHAR:
      UpdateClock();
      engine_->CharTyped(static_cast<char16_t>(wParam));
      return true;
    case WM_MOUSEMOVE:
      MouseAt(lParam);
      return true;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      SetFocus(window_);
      SetCapture(window_);
      MouseAt(lParam);
      engine_->MouseDown();
      if (message == WM_LBUTTONDBLCLK) engine_->MouseDoubleClick();
      return true;
    case WM_LBUTTONUP:
      if (GetCapture() == window_) ReleaseCapture();
      MouseAt(lParam);
      engine_->MouseUp();
      return true;
    case WM_MOUSEWHEEL:
      Wheel(GET_WHEEL_DELTA_WPARAM(wParam));
      return true;
    case WM_SIZE:
      engine_->SetDisplaySize(LOWORD(lParam), HIWORD(lParam));
      Redraw();
      return true;
    case WM_SETFOCUS:
      // Lock keys may have changed while another window had the keyboard.
      for (int key : {VK_CAPITAL, VK_NUMLOCK, VK_SCROLL})
        engine_->SetKeyToggled(key, (GetKeyState(key) & 1) != 0);
      // Not claimed, so focus handling still reaches the default handler.
      return false;
  }
  return false;
}

// The message loop has translated the key already: the character it typed waits in the queue
// and stays there for the host's filter to see.
void BuiltinPlayer::KeyDown(WPARAM key) {
  UpdateClock();
  int ascii = 0;
  MSG typed;
  // PM_NOREMOVE leaves the character in the queue, where it still arrives later as its own
  // WM_CHAR.
  if (PeekMessageW(&typed, window_, WM_CHAR, WM_CHAR, PM_NOREMOVE))
    ascii = static_cast<int>(typed.wParam);
  keyAscii_[key & 0xFF] = ascii;
  engine_->KeyDown(static_cast<int>(key & 0xFF), ascii);
}

// Client positions become movie pixels with the layout the movie is shown with.
void BuiltinPlayer::MouseAt(LPARAM position) {
  const player::StageLayout layout = engine_->Layout();
  // The casts to short keep positions left of or above the window negative while the mouse is
  // captured.
  double x = layout.ToMovieX(static_cast<short>(LOWORD(position)));
  double y = layout.ToMovieY(static_cast<short>(HIWORD(position)));
  // A repeat of the last position reaches neither the clock nor the engine.
  if (x == mouseX_ && y == mouseY_) return;
  mouseX_ = x;
  mouseY_ = y;
  UpdateClock();
  bool hand = engine_->HandCursor();
  engine_->MouseMove(x, y);
  // The cursor was set for this position before the movie knew what lies under it.
  if (engine_->HandCursor() != hand && engine_->CursorVisible())
    SetCursor(LoadCursorW(nullptr,
                          reinterpret_cast<LPCWSTR>(engine_->HandCursor() ? IDC_HAND : IDC_ARROW)));
}

// The movie gets lines to scroll: whole notches times the system's lines per notch.
void BuiltinPlayer::Wheel(int amount) {
  UINT lines = 3;
  SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
  // A zero result (including a failed query), or above 100, which includes the "scroll a page"
  // setting, falls back to three lines.
  if (lines == 0 || lines > 100) lines = 3;
  wheelRest_ += amount;
  // Partial deltas accumulate: two moves of 60 with WHEEL_DELTA 120 give 0 notches, then 1 notch
  // with rest 0, so 3 lines; division truncates toward zero, so a move of -60 leaves a rest of
  // -60.
  int notches = wheelRest_ / WHEEL_DELTA;
  wheelRest_ %= WHEEL_DELTA;
  if (notches == 0) return;
  UpdateClock();
  engine_->MouseWheel(notches * static_cast<int>(lines));
}

void BuiltinPlayer::OnCursorVisibility(bool visible) {
  POINT cursor{};
  // Only a cursor over this window is changed; elsewhere another window owns its shape.
  if (window_ && GetCursorPos(&cursor) && WindowFromPoint(cursor) == window_)
    SetCursor(visible ? LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW)) : nullptr);
}

void BuiltinPlayer::Paint() {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window_, &paint);
  view_.Paint(window_, dc, *engine_, BackgroundColour());
  EndPaint(window_, &paint);
}

void BuiltinPlayer::Redraw() {
  // Renders the changed parts and invalidates them; WM_PAINT then copies them to the screen.
  view_.Update(window_, *engine_, BackgroundColour());
}

void BuiltinPlayer::SetQuality2(const std::wstring& quality) {
  quality_ = quality;
  engine_->SetQuality(QualityOf(quality));
  Redraw();
}

COLORREF BuiltinPlayer::BackgroundColour() const {
  COLORREF colour = 0;
  if (ParseColourText(bgColor_, colour)) return colour;
  // With no movie loaded the window is white.
  uint32_t rgb = engine_->Loaded() ? engine_->BackgroundColor() : 0xFFFFFF;
  return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

void BuiltinPlayer::SetScaleMode(int mode) {
  static constexpr const char* kModes[] = {"showAll", "noBorder", "exactFit", "noScale"};
  scaleMode_ = mode;
  // An out-of-range mode is stored for reading back but leaves the stage's scale mode unchanged.
  if (mode < 0 || mode >= static_cast<int>(std::size(kModes))) return;
  stageScaleMode_ = kModes[mode];
  engine_->SetScaleMode(stageScaleMode_);
}

void BuiltinPlayer::SetScale(const std::wstring& scale) {
  scale_ = scale;
  std::string mode = ToAnsi(scale);
  // The text is remembered either way, but the stage's mode follows it only when the engine
  // accepts the name.
  if (engine_->SetScaleMode(mode)) stageScaleMode_ = mode;
}

void BuiltinPlayer::SetMenu(bool offered) {
  menu_ = offered;
  engine_->SetShowMenu(offered);
}

void BuiltinPlayer::SetLoop(bool loop) {
  loop_ = loop;
  // The value is also kept in loop_ because LoadFile applies it again to each movie it loads.
  engine_->SetLoop(loop);
}

void BuiltinPlayer::SetBGColor(const std::wstring& colour) {
  bgColor_ = colour;
  Redraw();
}

int BuiltinPlayer::FrameNum() {
  return engine_->Loaded() ? engine_->CurrentFrame() : 0;
}

void BuiltinPlayer::SetVariable(const std::wstring& name, const std::wstring& value) {
  if (engine_->Loaded()) engine_->SetVariable(ToMovie(name), ToMovie(value));
}

std::wstring BuiltinPlayer::GetVariable(const std::wstring& name) {
  std::optional<std::string> value;
  if (engine_->Loaded()) value = engine_->GetVariable(ToMovie(name));
  // No movie and an unknown variable both throw, and the caller cannot tell them apart.
  if (!value) throw PlayerError{kUnspecifiedError};
  return FromMovie(*value);
}

void BuiltinPlayer::TGotoLabel(const std::wstring& target, const std::wstring& label) {
  if (!engine_->Loaded()) return;
  // Only the root timeline, under any of its names or an empty target, can be sent to a label.
  if (target == L"/" || target == L"_root" || target == L"_level0" || target.empty()) {
    engine_->GotoLabel(ToMovie(label));
  }
}

void BuiltinPlayer::GotoFrame(int frame) {
  if (engine_->Loaded()) engine_->GotoFrame(frame);
}

void BuiltinPlayer::Play() {
  if (engine_->Loaded()) engine_->Play();
}

void BuiltinPlayer::LoadMovie(int layer, const std::wstring& url) {
  // Only layer 0 loads; other layers are ignored, and a non-file address gives an empty path,
  // which unloads the current movie without a failure message.
  if (layer == 0) LoadFile(MoviePath(url, base_));
}

void BuiltinPlayer::OnFSCommand(const std::string& command, const std::string& args) {
  RaiseFSCommand(FromMovie(command), FromMovie(args));
}

void BuiltinPlayer::OnTrace(const std::string& text) {
  OutputDebugStringA(text.c_str());
}

// Only pages open: loads are left undone, as the engine has no levels or remote movies. A
// browser started this way takes no POST body, so a POST opens the bare address.
void BuiltinPlayer::OnUrlRequest(const player::UrlRequest& request) {
  // Requests other than page navigation are ignored.
  if (request.kind != player::UrlRequestKind::Navigate) return;
  std::wstring url = FromMovie(request.url);
  // Web and mail addresses only: a movie must not start local programs or open local files.
  bool web = StartsWithNoCase(url, L"http://") || StartsWithNoCase(url, L"https://") ||
             StartsWithNoCase(url, L"mailto:");
  if (web && urlOpener_) urlOpener_(url);
}

std::string BuiltinPlayer::PlayerVersion() const {
  // With kFlashVersion 8 this gives "WIN 8,0,0,0".
  return "WIN " + std::to_string(kFlashVersion) + ",0,0,0";
}

void BuiltinPlayer::OpenWithSystem(const std::wstring& url) {
  ShellExecuteW(nullptr, L"open", url.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

UINT BuiltinPlayer::MovieCodePage() const {
  // Movies of file version 6 and later keep text in UTF-8; earlier ones, or no movie, use the
  // system ANSI code page.
  return engine_->Loaded() && engine_->Header().version >= 6 ? CP_UTF8 : CP_ACP;
}

std::wstring BuiltinPlayer::FromMovie(const std::string& text) const {
  return ToWide(text, MovieCodePage());
}

std::string BuiltinPlayer::ToMovie(const std::wstring& text) const {
  return ToNarrow(text, MovieCodePage());
}

}  // namespace vantrel
