#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/player/stage.h"
#include "core/swf/movie_header.h"

namespace vantrel::render {
class DeviceFonts;
}

namespace vantrel::sound {
class Mixer;
}

namespace vantrel::player {

class Clipboard;

// How a getURL, loadMovie or loadVariables sends the variables of the clip that asks.
enum class UrlMethod { None, Get, Post };

enum class UrlRequestKind {
  Navigate,       // getURL: open the address in a browser window or frame
  LoadMovie,      // loadMovie/loadMovieNum: a movie into a clip or a level
  LoadVariables,  // loadVariables/loadVariablesNum: variables into a clip or a level
};

struct UrlRequest {
  UrlRequestKind kind = UrlRequestKind::Navigate;
  // The address to fetch; with GET it carries the variables as its query.
  std::string url;
  // Navigate: the window or frame ("_blank", "_self", a name, empty). Loads: the target path
  // of the clip or "_levelN".
  std::string target;
  UrlMethod method = UrlMethod::None;
  // The variables sent, in the order the player sends them, not encoded.
  std::vector<std::pair<std::string, std::string>> variables;
  // POST: the variables url-encoded as a form body.
  std::string body;
};

// What the engine reports to whoever plays it. Texts are the movie's own bytes: UTF-8 for
// SWF 6 and later, the ANSI code page before.
class EngineHost {
 public:
  virtual ~EngineHost() = default;
  virtual void OnFSCommand(const std::string& command, const std::string& args) = 0;
  virtual void OnTrace(const std::string& text) = 0;
  // A getURL to open; with GET the URL carries the variables, a POST's body is not given.
  virtual void OnGetUrl(const std::string& url, const std::string& target) {}
  // Every getURL (method and variables included), loadMovie and loadVariables. By default a
  // getURL goes on to OnGetUrl and loads are left undone.
  virtual void OnUrlRequest(const UrlRequest& request) {
    if (request.kind == UrlRequestKind::Navigate) OnGetUrl(request.url, request.target);
  }
  // The player's "$version" variable on the root, e.g. "WIN 8,0,0,0".
  virtual std::string PlayerVersion() const { return "WIN 8,0,0,0"; }
  // Mouse.show and Mouse.hide: the cursor over the movie is shown or hidden.
  virtual void OnCursorVisibility(bool visible) {}
  // The host's clock in milliseconds from any fixed start; it never goes back. getTimer reads
  // it at every call and a script's time limit is counted on it. By default the system's
  // monotonic clock; tests give a clock of their own.
  virtual double ClockMilliseconds();
};

// The built-in player's engine: SWF parsing, the timeline and ActionScript 1/2 bytecode.
// Portable and single-threaded; the caller drives it with Tick() at the movie's frame rate.
class Engine {
 public:
  explicit Engine(EngineHost& host);
  ~Engine();

  void Load(std::span<const uint8_t> bytes);  // throws SwfError
  // A JPEG, PNG or GIF file the host fetched for a loadMovie or MovieClipLoader request into a
  // clip (not a level): it replaces the clip's content. False when no clip has that target
  // path; throws SwfError for a picture that does not decode.
  bool LoadIntoClip(std::string_view target, std::span<const uint8_t> bytes);
  bool Loaded() const;
  const MovieHeader& Header() const;
  uint32_t BackgroundColor() const;  // 0xRRGGBB from SetBackgroundColor, white when absent

  void Tick();  // the first tick after Load shows frame 1 and runs its actions
  // How long one script may run before it is abandoned, in seconds, overriding the movie's
  // ScriptLimits tag (15 s without one) for this and later movies; 0 returns to the movie's.
  // For hosts that must not wait that long, such as fuzzers.
  void SetScriptTimeLimit(double seconds);
  void SetLoop(bool loop);
  void Play();
  void Stop();
  bool IsPlaying() const;
  void GotoFrame(int frame);               // counted from 0
  bool GotoLabel(std::string_view label);  // false when the label does not exist
  int CurrentFrame() const;                // counted from 0

  void SetVariable(std::string_view path, std::string_view value);
  std::optional<std::string> GetVariable(
      std::string_view path);  // nullopt: missing, null or undefined

  // The clock of the movie's intervals and timeouts: they run on the time the host reports
  // here (getTimer reads the host's ClockMilliseconds). Negative or non-finite steps are
  // ignored.
  void AdvanceClock(double milliseconds);
  double Clock() const;  // milliseconds since the movie was loaded
  // Calls the intervals and timeouts that are due; Tick does this before each frame.
  void RunTimers();
  // How long until the next interval or timeout is due by the clock; nothing when none waits.
  std::optional<double> MillisecondsToNextTimer() const;

  // Input as the movie sees it. Key codes are the player's (the Windows virtual-key codes);
  // ascii is the character the key typed, 0 for none. Positions are movie pixels on the stage.
  void KeyDown(int keyCode, int ascii);
  void KeyUp(int keyCode, int ascii);
  // A character typed, one UTF-16 unit at a time (the halves of a pair come one after the
  // other): it goes into the focused input field. Control characters are keys, not text.
  void CharTyped(char16_t unit);
  void SetKeyToggled(int keyCode, bool toggled);  // the system's state of a lock key
  void MouseMove(double x, double y);
  void MouseDown();
  void MouseUp();
  // The second press of a double click, after its MouseDown: selects the word under the mouse
  // in a text field.
  void MouseDoubleClick();
  void MouseWheel(int delta);  // lines to scroll, positive away from the user
  bool CursorVisible() const;  // false after Mouse.hide()
  bool HandCursor() const;     // the mouse is over a button that shows the hand

  // The display: the player's client size in pixels, and how the movie is fitted into it.
  void SetDisplaySize(int width, int height);
  bool SetScaleMode(std::string_view mode);  // "showAll", "exactFit", "noBorder", "noScale"
  void SetShowMenu(bool show);
  bool ShowMenu() const;
  StageLayout Layout() const;  // where movie pixels land in the display
  // The rendering quality: the host's setting, which the movie may change with _quality.
  void SetQuality(Quality quality);
  Quality GetQuality() const;
  // The machine's fonts, for text fields that do not embed theirs; kept across movie loads.
  void SetDeviceFonts(std::shared_ptr<render::DeviceFonts> fonts);
  // The system's clipboard, for copying and pasting in text fields; kept across movie loads.
  void SetClipboard(std::shared_ptr<Clipboard> clipboard);
  // Where the movie's sounds play; kept across movie loads. Without one the movie is silent.
  void SetMixer(std::shared_ptr<sound::Mixer> mixer);

 private:
  friend struct DisplayAccess;
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace vantrel::player
