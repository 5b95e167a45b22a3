/*
 * Implements the player interface on a hosted ActiveX control. A private child window fills the
 * parent and owns an OleControlSite. Properties go through IDispatch by fixed dispatch id, and
 * methods are looked up by name on first use and cached. Control events arrive in OnEvent, which
 * forwards FSCommand. The host window's procedure ties the control's life to the window: resizing
 * refits the control, and destruction tears it down first.
 */
#include "player/activex_player.h"

#include <array>

#include "platform/dispatch.h"
#include "platform/ole_control_site.h"

namespace vantrel {
namespace {

// Registered once per process; later players reuse the class.
constexpr wchar_t kHostClass[] = L"VantrelActiveXPlayer";
// How long the control may take to open the movie file it was given.
constexpr DWORD kMovieOpenWaitMs = 100;

// The properties' dispatch ids are fixed by the control's interface.
enum Property : DISPID {
  kMovie = 102,
  kLoop = 106,
  kFrameNum = 107,
  kScaleMode = 120,
  kWMode = 133,
  kMenu = 135,
  kBase = 136,
  kScale = 137,
  kBGColor = 140,
  kQuality2 = 141,
};

// Methods are called by their published names, resolved once.
enum Method {
  kSetVariable,
  kGetVariable,
  kTGotoLabel,
  kGotoFrame,
  kPlay,
  kLoadMovie,
  kFlashVersion,
  kMethodCount
};
// Indexed by Method, so the order here must match the enum.
constexpr std::array<const wchar_t*, kMethodCount> kMethodNames = {
    L"SetVariable", L"GetVariable", L"TGotoLabel",  L"GotoFrame",
    L"Play",        L"LoadMovie",   L"FlashVersion"};

// VariantCopyInd follows a by-reference argument to its value, so a string passed by reference
// reads the same as one passed by value.
std::wstring ArgumentText(const VARIANT& argument) {
  Variant copy;
  CheckResult(VariantCopyInd(copy.Get(), const_cast<VARIANT*>(&argument)));
  return copy.ToText();
}

class ActiveXPlayer final : public PlayerControl {
 public:
  explicit ActiveXPlayer(HWND parent);
  ~ActiveXPlayer() override;

  void Start(const CLSID& clsid);

  HWND Window() const override { return host_; }

  // The control opens the file on its own after the property is set; the file must still be
  // there by then, and the program deletes it right after this returns.
  void SetMovie(const std::wstring& path) override {
    Put(kMovie, path);
    Sleep(kMovieOpenWaitMs);
  }
  void SetLoop(bool loop) override { Put(kLoop, loop); }
  void SetScaleMode(int mode) override { Put(kScaleMode, mode); }
  void SetWMode(const std::wstring& mode) override { Put(kWMode, mode); }
  void SetMenu(bool offered) override { Put(kMenu, offered); }
  void SetBase(const std::wstring& base) override { Put(kBase, base); }
  std::wstring Base() const override { return GetProperty(Control(), kBase).ToText(); }
  void SetScale(const std::wstring& scale) override { Put(kScale, scale); }
  void SetBGColor(const std::wstring& colour) override { Put(kBGColor, colour); }
  void SetQuality2(const std::wstring& quality) override { Put(kQuality2, quality); }
  int FrameNum() override { return GetProperty(Control(), kFrameNum).ToInt(); }

  void SetVariable(const std::wstring& name, const std::wstring& value) override {
    Call(kSetVariable, {name, value});
  }
  std::wstring GetVariable(const std::wstring& name) override;
  void TGotoLabel(const std::wstring& target, const std::wstring& label) override {
    Call(kTGotoLabel, {target, label});
  }
  void GotoFrame(int frame) override { Call(kGotoFrame, {frame}); }
  void Play() override { Call(kPlay); }
  void LoadMovie(int layer, const std::wstring& url) override { Call(kLoadMovie, {layer, url}); }
  int FlashVersion() override { return Call(kFlashVersion).ToInt(); }
  bool TranslateAccelerator(MSG& message) override {
    // False before Start has created the site.
    return site_ && site_->TranslateAccelerator(message);
  }

 private:
  static LRESULT CALLBACK HostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  static void RegisterHostClass();

  IDispatch* Control() const;
  void Put(DISPID id, const Variant& value) { PutProperty(Control(), id, value); }
  Variant Call(Method method, std::vector<Variant> args = {});
  void OnEvent(DISPID id, const DISPPARAMS& params);
  void FitControl();
  void OnHostDestroyed();

  HWND host_ = nullptr;
  std::unique_ptr<OleControlSite> site_;
  // One dispatch id per method, DISPID_UNKNOWN until Call resolves it.
  std::array<DISPID, kMethodCount> methodIds_;
};

ActiveXPlayer::ActiveXPlayer(HWND parent) {
  methodIds_.fill(DISPID_UNKNOWN);
  RegisterHostClass();
  RECT client{};
  GetClientRect(parent, &client);
  host_ = CreateWindowExW(
      0, kHostClass, L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, 0, 0,
      client.right, client.bottom, parent, nullptr, GetModuleHandleW(nullptr), nullptr);
  if (!host_) ThrowComError(HRESULT_FROM_WIN32(GetLastError()));
  // The stored pointer lets the static HostProc reach this object. Messages sent during creation
  // find null and are ignored or passed on.
  SetWindowLongPtrW(host_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

ActiveXPlayer::~ActiveXPlayer() {
  // If the parent destroyed the host first, OnHostDestroyed has already cleared host_ and closed
  // the control. Otherwise destroying the window here runs that same path through WM_DESTROY.
  if (host_) DestroyWindow(host_);
}

void ActiveXPlayer::Start(const CLSID& clsid) {
  RECT client{};
  GetClientRect(host_, &client);
  site_ = OleControlSite::Create(host_, client, clsid);
  // Events are connected only after creation and activation, so events fired during activation do
  // not reach OnEvent.
  site_->ConnectEvents(kShockwaveFlashEventsIid,
                       [this](DISPID id, const DISPPARAMS& params) { OnEvent(id, params); });
}

void ActiveXPlayer::RegisterHostClass() {
  WNDCLASSEXW existing{};
  existing.cbSize = sizeof existing;
  if (GetClassInfoExW(GetModuleHandleW(nullptr), kHostClass, &existing)) return;
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = HostProc;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  windowClass.lpszClassName = kHostClass;
  RegisterClassExW(&windowClass);
}

LRESULT CALLBACK ActiveXPlayer::HostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* player = reinterpret_cast<ActiveXPlayer*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  switch (message) {
    case WM_SIZE:
      if (player) player->FitControl();
      return 0;
    case WM_SETFOCUS:
      if (player && player->site_ && player->site_->Window()) SetFocus(player->site_->Window());
      return 0;
    case WM_ERASEBKGND:
      return 1;  // the control paints the whole area
    case WM_DESTROY:
      // The parent went first: the control must leave while its window still exists.
      if (player) player->OnHostDestroyed();
      return 0;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

void ActiveXPlayer::FitControl() {
  if (!site_) return;
  RECT client{};
  GetClientRect(host_, &client);
  site_->SetBounds(client);
}

void ActiveXPlayer::OnHostDestroyed() {
  if (site_) site_->Destroy();
  // Clearing the user data keeps later messages to the dying window from reaching this object. A
  // null host_ keeps the destructor from destroying the window again.
  SetWindowLongPtrW(host_, GWLP_USERDATA, 0);
  host_ = nullptr;
}

IDispatch* ActiveXPlayer::Control() const {
  IDispatch* control = site_ ? site_->Dispatch() : nullptr;
  // Throws E_NOINTERFACE when there is no site, or the control has no automation interface, as
  // after the host window is gone.
  if (!control) ThrowComError(E_NOINTERFACE);
  return control;
}

Variant ActiveXPlayer::Call(Method method, std::vector<Variant> args) {
  DISPID& id = methodIds_[method];
  // The reference writes the looked-up id into the cache, so each name is resolved once.
  if (id == DISPID_UNKNOWN) id = DispIdOf(Control(), kMethodNames[method]);
  return CallMethod(Control(), id, std::move(args));
}

std::wstring ActiveXPlayer::GetVariable(const std::wstring& name) {
  try {
    return Call(kGetVariable, {name}).ToText();
  } catch (const ComError& failure) {
    // Only this call turns the COM error into a PlayerError; the other methods let ComError pass.
    throw PlayerError{failure.message()};
  }
}

void ActiveXPlayer::OnEvent(DISPID id, const DISPPARAMS& params) {
  // Any other event, or an FSCommand with named or missing arguments, is dropped.
  if (id != kFSCommandDispId || params.cArgs != 2 || params.cNamedArgs != 0) return;
  // Invoke receives the arguments last first.
  RaiseFSCommand(ArgumentText(params.rgvarg[1]), ArgumentText(params.rgvarg[0]));
}

}  // namespace

std::unique_ptr<PlayerControl> CreateActiveXPlayer(HWND parent, const CLSID& clsid) {
  try {
    // Start runs after construction, so that if it throws, the unique_ptr still destroys the host
    // window.
    auto player = std::make_unique<ActiveXPlayer>(parent);
    player->Start(clsid);
    return player;
  } catch (const ComError&) {
    // A ComError from window creation, or from creating, activating or connecting the control,
    // becomes null for the caller's fallback. Other exceptions propagate.
    return nullptr;
  }
}

}  // namespace vantrel
