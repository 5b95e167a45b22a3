/*
 * Drives a loaded movie's Vm for the host. Engine::Impl keeps the movie, the Vm and the host's
 * settings (stage, fonts, clipboard, mixer, time limit). Load copies those settings into each new
 * Vm, and each setter also pushes its value into the current one. Input calls queue their event
 * and then drain the queue through RunPending. While a script is on the stack (runDepth > 0), that
 * drain is skipped, and Load, LoadIntoClip, Tick and RunTimers refuse to run. Tick runs due
 * timers, shows frame 1 or advances the tree, queues finished sounds, drains the queue, updates
 * bound text fields and the caret, and may collect garbage.
 */
#include "core/player/engine.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "core/player/display_access.h"
#include "core/player/mouse_targets.h"
#include "core/player/text_input.h"
#include "core/player/vm.h"
#include "core/swf/movie.h"

namespace vantrel::player {

double EngineHost::ClockMilliseconds() {
  // steady_clock never goes back, which keeps the host contract. Its epoch is arbitrary, so only
  // differences between readings count.
  return std::chrono::duration<double, std::milli>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

struct Engine::Impl {
  explicit Impl(EngineHost& host) : host(host) {}

  EngineHost& host;
  std::shared_ptr<const Movie> movie;
  std::unique_ptr<Vm> vm;
  MovieHeader emptyHeader;
  bool started = false;
  bool loop = true;
  size_t cellsAfterCollect = 0;
  double timeLimitSeconds = 0;  // the host's override of the movie's script time limit
  StageSettings stage;          // the host's, given to each movie loaded
  std::shared_ptr<render::DeviceFonts> fonts;
  std::shared_ptr<Clipboard> clipboard;
  std::shared_ptr<sound::Mixer> mixer;

  // Shows frame 1 if no tick has yet; host calls before that act on the first frame.
  void EnsureStarted() {
    // Load resets started, so the first Tick or Goto after a load shows frame 1 here.
    if (started || !vm) return;
    started = true;
    vm->ShowFrame(vm->root, 0);
  }

  void RunPending() {
    // When an input call arrives while a script runs, its event stays queued for that script's
    // frame to drain.
    if (vm && vm->runDepth == 0) {
      Vm::FrameClock clock(*vm);
      vm->DrainQueue();
    }
  }

  void ApplyLimits() {
    if (!vm) return;
    const ScriptLimits& limits = vm->movie->scriptLimits;
    vm->maxCallDepth = limits.maxRecursionDepth;
    vm->scriptTimeLimitMs =
        (timeLimitSeconds > 0 ? timeLimitSeconds : limits.timeoutSeconds) * 1000;
  }

  void MaybeCollect() {
    // No collection runs while a script is on the stack.
    if (vm->runDepth > 0) return;
    // The threshold grows with the heap, which spaces out collections. Example: 5,000 cells after
    // the last collection means the next one waits for 20,000.
    if (vm->heap.Count() < 2 * cellsAfterCollect + 10000) return;
    vm->Collect();
    cellsAfterCollect = vm->heap.Count();
  }
};

Engine::Engine(EngineHost& host) : impl_(std::make_unique<Impl>(host)) {}

Engine::~Engine() = default;

void Engine::Load(std::span<const uint8_t> bytes) {
  // Replacing the Vm here would destroy it under the running script.
  if (impl_->vm && impl_->vm->runDepth > 0)
    throw SwfError{"a movie cannot be loaded while its script runs"};
  auto movie = ParseMovie(bytes);
  auto vm = std::make_unique<Vm>(impl_->host, movie);
  // The root timeline lives in the movie: shared with it, not copied.
  std::shared_ptr<const TimelineDef> rootTimeline(movie, &movie->root);
  vm->root = vm->NewClip(std::move(rootTimeline), nullptr, "", 0);
  vm->root->Define("$version", Value::Str(impl_->host.PlayerVersion()));
  // The host's stored settings are copied into each new Vm, so they outlive movie loads.
  vm->input.stage = impl_->stage;
  vm->deviceFonts = impl_->fonts;
  vm->clipboard = impl_->clipboard;
  vm->sounds.SetMixer(impl_->mixer);
  vm->loadedAt = impl_->host.ClockMilliseconds();
  impl_->movie = std::move(movie);
  impl_->vm = std::move(vm);
  // ApplyLimits reads impl_->vm, so it must run after the new Vm is in place.
  impl_->ApplyLimits();
  impl_->started = false;
  // This is the baseline for MaybeCollect, so the first collection waits until the heap doubles
  // plus 10,000 cells.
  impl_->cellsAfterCollect = impl_->vm->heap.Count();
}

bool Engine::LoadIntoClip(std::string_view target, std::span<const uint8_t> bytes) {
  Vm* vm = impl_->vm.get();
  // No Vm and a running script both report false, the same as a missing target.
  if (!vm || vm->runDepth > 0) return false;
  bool loaded = LoadPictureIntoClip(*vm, target, bytes);
  impl_->RunPending();
  return loaded;
}

bool Engine::Loaded() const {
  return impl_->vm != nullptr;
}

const MovieHeader& Engine::Header() const {
  return impl_->movie ? impl_->movie->header : impl_->emptyHeader;
}

uint32_t Engine::BackgroundColor() const {
  // Before a movie is loaded the background is white.
  return impl_->movie ? impl_->movie->backgroundColor : 0xFFFFFF;
}

void Engine::Tick() {
  Vm* vm = impl_->vm.get();
  if (!vm || vm->runDepth > 0) return;
  {
    Vm::FrameClock timersClock(*vm);
    RunDueTimers(*vm);
  }
  // Intervals that ran away do not take the frame's scripts with them.
  Vm::FrameClock clock(*vm);
  // The first tick shows frame 1 rather than advancing past it.
  if (!impl_->started) {
    impl_->EnsureStarted();
  } else {
    vm->AdvanceTree(vm->root, impl_->loop);
  }
  for (const MovieSounds::Playing& done : vm->sounds.TakeCompleted())
    if (done.soundObject) QueueSoundComplete(*vm, done.soundObject);
  vm->DrainQueue();
  UpdateBoundFields(*vm, vm->root);
  BlinkCaret(*vm);
  // Collection comes last, after the queue has drained and bound fields are updated.
  impl_->MaybeCollect();
}

void Engine::SetLoop(bool loop) {
  impl_->loop = loop;
}

void Engine::SetScriptTimeLimit(double seconds) {
  // NaN, infinity, zero and negatives all become 0, which means the movie's own limit applies.
  impl_->timeLimitSeconds = std::isfinite(seconds) && seconds > 0 ? seconds : 0;
  impl_->ApplyLimits();
}

void Engine::Play() {
  if (impl_->vm) impl_->vm->root->clip->playing = true;
}

void Engine::Stop() {
  if (impl_->vm) impl_->vm->root->clip->playing = false;
}

bool Engine::IsPlaying() const {
  return impl_->vm && impl_->vm->root->clip->playing;
}

void Engine::GotoFrame(int frame) {
  Vm* vm = impl_->vm.get();
  if (!vm) return;
  impl_->EnsureStarted();
  // Passing the root's playing flag keeps it playing or stopped across the jump.
  vm->ClipGotoFrame(vm->root, frame, vm->root->clip->playing);
  impl_->RunPending();
}

bool Engine::GotoLabel(std::string_view label) {
  Vm* vm = impl_->vm.get();
  if (!vm) return false;
  impl_->EnsureStarted();
  bool found = vm->ClipGotoLabel(vm->root, label, vm->root->clip->playing);
  impl_->RunPending();
  return found;
}

int Engine::CurrentFrame() const {
  if (!impl_->vm) return 0;
  // A negative currentFrame is reported as 0.
  return std::max(0, impl_->vm->root->clip->currentFrame);
}

void Engine::SetVariable(std::string_view path, std::string_view value) {
  Vm* vm = impl_->vm.get();
  if (!vm) return;
  Scope* scope = vm->FrameScope(vm->root);
  // A setter the movie installed may throw or run away; the host's call still returns.
  try {
    vm->SetVariable(scope, vm->root, path, Value::Str(std::string(value)));
  } catch (const ScriptAbort& abort) {
    // Aborts are reported. Script throws and SwfErrors are swallowed, so the host's call returns
    // quietly.
    vm->ReportAbort(abort);
  } catch (const ScriptThrow&) {
  } catch (const SwfError&) {
  }
}

std::optional<std::string> Engine::GetVariable(std::string_view path) {
  Vm* vm = impl_->vm.get();
  if (!vm) return std::nullopt;
  Scope* scope = vm->FrameScope(vm->root);
  Value value;
  try {
    value = vm->GetVariable(scope, vm->root, path);
    // Null and undefined give nullopt rather than their string forms.
    if (value.IsNullish()) return std::nullopt;
    return vm->ToString(value);
  } catch (const ScriptAbort& abort) {
    vm->ReportAbort(abort);
    return std::nullopt;
  } catch (const ScriptThrow&) {
    return std::nullopt;
  } catch (const SwfError&) {
    return std::nullopt;
  }
}

void Engine::AdvanceClock(double milliseconds) {
  // Only the host's steps move this clock, so timers follow host time, not frames.
  if (impl_->vm && std::isfinite(milliseconds) && milliseconds > 0)
    impl_->vm->timers.clock += milliseconds;
}

double Engine::Clock() const {
  return impl_->vm ? impl_->vm->timers.clock : 0;
}

void Engine::RunTimers() {
  Vm* vm = impl_->vm.get();
  if (!vm || !impl_->started || vm->runDepth > 0) return;
  Vm::FrameClock clock(*vm);
  RunDueTimers(*vm);
}

std::optional<double> Engine::MillisecondsToNextTimer() const {
  const Vm* vm = impl_->vm.get();
  if (!vm || vm->timers.timers.empty()) return std::nullopt;
  double due = vm->timers.timers.front().due;
  // Example: with the clock at 1000 and timers due at 1500 and 1200, the wait is 200. Overdue
  // timers give 0.
  for (const Timer& timer : vm->timers.timers) due = std::min(due, timer.due);
  return std::max(0.0, due - vm->timers.clock);
}

// Events that come while a script runs (a dialog of an fscommand pumps messages) wait in the
// queue for that script's frame to finish with them.
void Engine::KeyDown(int keyCode, int ascii) {
  if (!impl_->vm) return;
  QueueKeyEvent(*impl_->vm, true, keyCode, ascii);
  impl_->RunPending();
}

void Engine::KeyUp(int keyCode, int ascii) {
  if (!impl_->vm) return;
  QueueKeyEvent(*impl_->vm, false, keyCode, ascii);
  impl_->RunPending();
}

void Engine::CharTyped(char16_t unit) {
  if (!impl_->vm) return;
  TypeCharacter(*impl_->vm, unit);
  impl_->RunPending();
}

void Engine::SetKeyToggled(int keyCode, bool toggled) {
  // Only key codes 0..255 fit the toggled table. Others are ignored.
  if (impl_->vm && keyCode >= 0 && keyCode < 256)
    impl_->vm->input.toggled[static_cast<size_t>(keyCode)] = toggled;
}

void Engine::MouseMove(double x, double y) {
  Vm* vm = impl_->vm.get();
  if (!vm || !std::isfinite(x) || !std::isfinite(y)) return;
  // Pixels become twips, 20 per pixel, rounded. Example: 10.37 px becomes 207 twips.
  vm->input.mouseX = std::round(x * 20);
  vm->input.mouseY = std::round(y * 20);
  QueueMouseEvent(*vm, MouseEvent::Move);
  impl_->RunPending();
}

void Engine::MouseDown() {
  if (!impl_->vm) return;
  QueueMouseEvent(*impl_->vm, MouseEvent::Down);
  impl_->RunPending();
}

void Engine::MouseUp() {
  if (!impl_->vm) return;
  QueueMouseEvent(*impl_->vm, MouseEvent::Up);
  impl_->RunPending();
}

void Engine::MouseDoubleClick() {
  if (!impl_->vm) return;
  SelectWordAtMouse(*impl_->vm);
  impl_->RunPending();
}

void Engine::MouseWheel(int delta) {
  if (!impl_->vm) return;
  QueueMouseWheel(*impl_->vm, delta);
  impl_->RunPending();
}

bool Engine::HandCursor() const {
  return impl_->vm && impl_->vm->input.handCursor;
}

bool Engine::CursorVisible() const {
  // Without a movie the cursor counts as visible.
  return !impl_->vm || impl_->vm->input.cursorVisible;
}

void Engine::SetDisplaySize(int width, int height) {
  // Negative sizes are clamped to 0.
  width = std::max(0, width);
  height = std::max(0, height);
  StageSettings& settings = impl_->stage;
  // An unchanged size returns before any resize event is queued.
  if (settings.displayWidth == width && settings.displayHeight == height) return;
  settings.displayWidth = width;
  settings.displayHeight = height;
  Vm* vm = impl_->vm.get();
  // The size is stored even without a Vm, so the next Load starts with it.
  if (!vm) return;
  vm->input.stage.displayWidth = width;
  vm->input.stage.displayHeight = height;
  QueueStageResize(*vm);
  impl_->RunPending();
}

bool Engine::SetScaleMode(std::string_view mode) {
  auto parsed = ParseScaleMode(mode);
  // An unknown mode leaves every setting as it was.
  if (!parsed) return false;
  impl_->stage.scaleMode = *parsed;
  if (impl_->vm) impl_->vm->input.stage.scaleMode = *parsed;
  return true;
}

void Engine::SetShowMenu(bool show) {
  impl_->stage.showMenu = show;
  if (impl_->vm) impl_->vm->input.stage.showMenu = show;
}

bool Engine::ShowMenu() const {
  return impl_->vm ? impl_->vm->input.stage.showMenu : impl_->stage.showMenu;
}

void Engine::SetQuality(Quality quality) {
  impl_->stage.quality = quality;
  if (impl_->vm) impl_->vm->input.stage.quality = quality;
}

Quality Engine::GetQuality() const {
  return impl_->vm ? impl_->vm->input.stage.quality : impl_->stage.quality;
}

void Engine::SetDeviceFonts(std::shared_ptr<render::DeviceFonts> fonts) {
  // The pointer is kept first so later loads get it; only then is it moved into the current Vm.
  impl_->fonts = fonts;
  if (impl_->vm) impl_->vm->deviceFonts = std::move(fonts);
}

void Engine::SetClipboard(std::shared_ptr<Clipboard> clipboard) {
  impl_->clipboard = clipboard;
  if (impl_->vm) impl_->vm->clipboard = std::move(clipboard);
}

void Engine::SetMixer(std::shared_ptr<sound::Mixer> mixer) {
  impl_->mixer = mixer;
  if (impl_->vm) impl_->vm->sounds.SetMixer(std::move(mixer));
}

render::DeviceFonts* DisplayAccess::Fonts(const Engine& engine) {
  return engine.impl_->fonts.get();
}

Rect DisplayAccess::FocusRect(const Engine& engine) {
  // Without a Vm the focus rect is an empty Rect.
  return engine.impl_->vm ? FocusBounds(*engine.impl_->vm) : Rect{};
}

const Object* DisplayAccess::Root(const Engine& engine) {
  return engine.impl_->vm ? engine.impl_->vm->root : nullptr;
}

std::shared_ptr<const Movie> DisplayAccess::PlayedMovie(const Engine& engine) {
  return engine.impl_->movie;
}

StageLayout Engine::Layout() const {
  const StageSettings& stage = impl_->vm ? impl_->vm->input.stage : impl_->stage;
  const MovieHeader& header = Header();
  // The header's twips become pixels by dividing by 20. Example: 0..11000 twips is 550 px wide.
  return ComputeStageLayout((header.xMaxTwips - header.xMinTwips) / 20.0,
                            (header.yMaxTwips - header.yMinTwips) / 20.0, stage.displayWidth,
                            stage.displayHeight, stage.scaleMode, stage.align);
}

}  // namespace vantrel::player
