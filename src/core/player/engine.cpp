#include "core/player/engine.h"

#include "core/player/movie.h"
#include "core/player/vm.h"

namespace vantrel::player {

struct Engine::Impl {
  explicit Impl(EngineHost& host) : host(host) {}

  EngineHost& host;
  std::shared_ptr<const Movie> movie;
  std::unique_ptr<Vm> vm;
  MovieHeader emptyHeader;
  bool started = false;
  bool loop = true;
  size_t cellsAfterCollect = 0;
  uint64_t budget = kActionBudgetPerFrame;

  // Shows frame 1 if no tick has yet; host calls before that act on the first frame.
  void EnsureStarted() {
    if (started || !vm) return;
    started = true;
    vm->ShowFrame(vm->root, 0);
  }

  void RunPending() {
    if (vm && vm->runDepth == 0) {
      vm->actionsLeft = budget;
      vm->DrainQueue();
    }
  }

  void MaybeCollect() {
    if (vm->runDepth > 0) return;
    bool stringsGrew = vm->stringBytes > kMaxStringTotal / 2;
    if (vm->heap.Count() < 2 * cellsAfterCollect + 10000 && !stringsGrew) return;
    vm->Collect();
    cellsAfterCollect = vm->heap.Count();
  }
};

Engine::Engine(EngineHost& host) : impl_(std::make_unique<Impl>(host)) {}

Engine::~Engine() = default;

void Engine::Load(std::span<const uint8_t> bytes) {
  if (impl_->vm && impl_->vm->runDepth > 0)
    throw SwfError{"a movie cannot be loaded while its script runs"};
  auto movie = ParseMovie(bytes);
  auto vm = std::make_unique<Vm>(impl_->host, movie);
  vm->root = vm->NewClip(std::make_shared<TimelineDef>(movie->root), nullptr, "", 0);
  impl_->movie = std::move(movie);
  impl_->vm = std::move(vm);
  impl_->started = false;
  impl_->cellsAfterCollect = impl_->vm->heap.Count();
}

bool Engine::Loaded() const {
  return impl_->vm != nullptr;
}

const MovieHeader& Engine::Header() const {
  return impl_->movie ? impl_->movie->header : impl_->emptyHeader;
}

uint32_t Engine::BackgroundColor() const {
  return impl_->movie ? impl_->movie->backgroundColor : 0xFFFFFF;
}

void Engine::Tick() {
  Vm* vm = impl_->vm.get();
  if (!vm || vm->runDepth > 0) return;
  vm->actionsLeft = impl_->budget;
  if (!impl_->started) {
    impl_->EnsureStarted();
  } else {
    vm->AdvanceTree(vm->root, impl_->loop);
  }
  vm->DrainQueue();
  impl_->MaybeCollect();
}

void Engine::SetLoop(bool loop) {
  impl_->loop = loop;
}

void Engine::SetActionBudget(uint64_t actionsPerFrame) {
  impl_->budget = actionsPerFrame;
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
  return std::max(0, impl_->vm->root->clip->currentFrame);
}

void Engine::SetVariable(std::string_view path, std::string_view value) {
  Vm* vm = impl_->vm.get();
  if (!vm) return;
  Scope* scope = vm->FrameScope(vm->root);
  // A setter the movie installed may throw or run away; the host's call still returns.
  try {
    vm->SetVariable(scope, vm->root, path, Value::Str(std::string(value)));
  } catch (const ScriptAbort&) {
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
    if (value.IsNullish()) return std::nullopt;
    return vm->ToString(value);
  } catch (const ScriptAbort&) {
    return std::nullopt;
  } catch (const ScriptThrow&) {
    return std::nullopt;
  } catch (const SwfError&) {
    return std::nullopt;
  }
}

}  // namespace vantrel::player
