#pragma once
#include <windows.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/player/engine.h"
#include "core/sound/mixer.h"
#include "player/audio_output.h"
#include "player/frame_view.h"
#include "player/player_control.h"

namespace vantrel {

// The player that needs nothing installed: a child window that plays the movie with the portable
// engine. Frames advance on a window timer at the movie's frame rate, on the main thread; the
// renderer draws each frame where it changed and the window shows it. Keys, the mouse, the
// window's size and the time go to the engine as the movie's Key, Mouse and Stage objects and
// its timers see them. Scale mode and menu reach the movie's Stage and quality its renderer;
// properties the engine has no use for (window mode) are stored and can be read back.
class BuiltinPlayer final : public PlayerControl, private player::EngineHost {
 public:
  // The version FlashVersion reports: the file format generation the engine plays.
  static constexpr int kFlashVersion = 8;

  explicit BuiltinPlayer(HWND parent);
  ~BuiltinPlayer() override;
  BuiltinPlayer(const BuiltinPlayer&) = delete;
  BuiltinPlayer& operator=(const BuiltinPlayer&) = delete;

  // The engine's callback of the same name is private; the host subscribes with this one.
  using PlayerControl::OnFSCommand;

  HWND Window() const override { return window_; }

  void SetMovie(const std::wstring& path) override;
  void SetLoop(bool loop) override;
  void SetScaleMode(int mode) override;
  void SetWMode(const std::wstring& mode) override { wMode_ = mode; }
  void SetMenu(bool offered) override;
  void SetBase(const std::wstring& base) override { base_ = base; }
  std::wstring Base() const override { return base_; }
  void SetScale(const std::wstring& scale) override;
  void SetBGColor(const std::wstring& colour) override;
  void SetQuality2(const std::wstring& quality) override;
  int FrameNum() override;

  void SetVariable(const std::wstring& name, const std::wstring& value) override;
  std::wstring GetVariable(const std::wstring& name) override;
  void TGotoLabel(const std::wstring& target, const std::wstring& label) override;
  void GotoFrame(int frame) override;
  void Play() override;
  void LoadMovie(int layer, const std::wstring& url) override;
  int FlashVersion() override { return kFlashVersion; }

  // Read-back of stored properties and of the load result.
  int ScaleMode() const { return scaleMode_; }
  const std::wstring& WMode() const { return wMode_; }
  bool Menu() const { return menu_; }
  const std::wstring& Scale() const { return scale_; }
  const std::wstring& BGColor() const { return bgColor_; }
  const std::wstring& Quality2() const { return quality_; }
  bool Loop() const { return loop_; }
  bool MovieLoaded() const { return engine_->Loaded(); }
  // The colour the window paints: BGColor when set and valid, else the movie's own.
  COLORREF BackgroundColour() const;
  // What opens the web and mail addresses a movie's getURL names: the system's handler for
  // them (the default browser, the mail program) unless another is set.
  using UrlOpener = std::function<void(const std::wstring& url)>;
  void SetUrlOpener(UrlOpener opener) { urlOpener_ = std::move(opener); }
  // What tells the user that a movie has nothing to play (a file that cannot be read, is not a
  // movie or does not inflate, a movie without a frame): a message box naming the file and the
  // reason, unless another is set. The start-up then goes on without the movie.
  using LoadFailureReport =
      std::function<void(const std::wstring& path, const std::string& reason)>;
  void SetLoadFailureReport(LoadFailureReport report) { loadFailureReport_ = std::move(report); }

 private:
  void OnFSCommand(const std::string& command, const std::string& args) override;
  void OnTrace(const std::string& text) override;
  void OnCursorVisibility(bool visible) override;
  void OnUrlRequest(const player::UrlRequest& request) override;
  std::string PlayerVersion() const override;
  double ClockMilliseconds() override;  // the performance counter
  static void OpenWithSystem(const std::wstring& url);
  void ShowLoadFailure(const std::wstring& path, const std::string& reason);

  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void LoadFile(const std::wstring& path);
  void StartFrames();
  void StopFrames();
  void Tick();
  void RunTimers();
  void ScheduleTimers();
  void AfterScripts();  // timers to wait for, a movie to load
  static bool IsInput(UINT message);
  void Paint();
  void NewEngine();
  void Redraw();
  void UpdateClock();
  bool Input(UINT message, WPARAM wParam, LPARAM lParam);
  void KeyDown(WPARAM key);
  void MouseAt(LPARAM position);
  void Wheel(int amount);
  UINT MovieCodePage() const;
  std::wstring FromMovie(const std::string& text) const;
  std::string ToMovie(const std::wstring& text) const;

  HWND window_ = nullptr;
  // Replaced by a fresh one when a movie cannot be loaded, so nothing of the old one plays.
  std::unique_ptr<player::Engine> engine_;
  // A movie asked for while a frame runs is loaded when the frame has finished.
  std::optional<std::wstring> pendingMovie_;
  bool ticking_ = false;  // the engine runs the movie's scripts
  bool loop_ = true;
  int scaleMode_ = 0;
  bool menu_ = true;
  std::wstring wMode_ = L"Window";
  std::wstring base_;
  std::wstring scale_ = L"ShowAll";
  std::wstring bgColor_;
  std::wstring quality_ = L"High";
  FrameView view_;
  UrlOpener urlOpener_ = &BuiltinPlayer::OpenWithSystem;
  LoadFailureReport loadFailureReport_;
  // The engine's clock follows the performance counter from the last reading.
  LARGE_INTEGER clockFrequency_{};
  LARGE_INTEGER clockReading_{};
  std::array<int, 256> keyAscii_{};  // what each key typed when it went down, for its key up
  double mouseX_ = -1, mouseY_ = -1;
  int wheelRest_ = 0;
  std::string stageScaleMode_ = "showAll";  // the last of SetScaleMode and SetScale
  // Every movie's sounds mix here; the output plays them on a thread of its own, through the
  // sound device or, without one, silently at the same pace.
  std::shared_ptr<sound::Mixer> mixer_ = std::make_shared<sound::Mixer>();
  std::unique_ptr<AudioOutput> audio_;
};

}  // namespace vantrel
