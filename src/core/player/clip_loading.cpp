// MovieClipLoader and pictures loaded into clips.
#include "core/player/vm.h"
#include "core/render/bitmap_decoder.h"
#include "core/render/picture.h"

namespace vantrel::player {
namespace {

// An object counts only if it has clip state; anything else is turned into a string and resolved
// as a target path from the root.
Object* ClipArg(Vm& vm, const Value& value) {
  if (value.IsObject()) return value.object->clip ? value.object : nullptr;
  Object* clip = vm.ResolveTargetPath(vm.root, vm.ToString(value));
  return clip && clip->clip ? clip : nullptr;
}

// loadClip(url, target): the host fetches the file; the loader hears onLoadStart,
// onLoadComplete and onLoadInit with the clip when it has arrived.
Value LoadClip(Vm& vm, Value self, std::span<const Value> args) {
  // The target is the second argument. It returns true once the request is made, before the file
  // arrives or fails.
  Object* clip = ClipArg(vm, Arg(args, 1));
  if (!self.IsObject() || !clip) return Value::Bool(false);
  std::string target = vm.TargetPath(clip);
  // The loader is remembered under the clip's target path string; TellLoaders finds it again only
  // by that exact string.
  vm.clipLoads.push_back({self.object, target});
  vm.GetUrl(vm.ToString(Arg(args, 0)), target, UrlMethod::None, UrlRequestKind::LoadMovie);
  return Value::Bool(true);
}

// Loads with no loader recorded, so no load events are queued for it.
Value LoadMovieMethod(Vm& vm, Value self, std::span<const Value> args) {
  if (!self.IsObject() || !self.object->clip || args.empty()) return Value();
  vm.GetUrl(vm.ToString(args[0]), vm.TargetPath(self.object), UrlMethod::None,
            UrlRequestKind::LoadMovie);
  return Value();
}

// Every loader waiting on the target gets the events, and each entry is erased as it is told, so a
// loader hears about one load only once.
void TellLoaders(Vm& vm, std::string_view target, Object* clip, bool loaded) {
  for (auto it = vm.clipLoads.begin(); it != vm.clipLoads.end();) {
    if (it->target != target) {
      ++it;
      continue;
    }
    Value argument = Value::Obj(clip);
    // Success queues onLoadStart, onLoadComplete and onLoadInit in that order, each with the clip.
    if (loaded) {
      for (const char* event : {"onLoadStart", "onLoadComplete", "onLoadInit"})
        vm.queue.push_back({it->loader, nullptr, event, {argument}});
    } else {
      vm.queue.push_back(
          {it->loader, nullptr, "onLoadError", {argument, Value::Str("LoadNeverCompleted")}});
    }
    it = vm.clipLoads.erase(it);
  }
}

}  // namespace

bool LoadPictureIntoClip(Vm& vm, std::string_view target, std::span<const uint8_t> bytes) {
  Object* clip = vm.ResolveTargetPath(vm.root, target);
  if (!clip || !clip->clip) return false;
  std::shared_ptr<const render::Bitmap> bitmap;
  // On a decoding error the waiting loaders get onLoadError, and the error still reaches the
  // caller.
  try {
    bitmap = render::DecodeImage(bytes);
  } catch (const SwfError&) {
    TellLoaders(vm, target, clip, false);
    throw;
  }
  // The picture takes the place of what the clip showed; the clip keeps its place and looks.
  ClipState& state = *clip->clip;
  // Iterates over a copy because RemoveClip erases each child from state.children.
  for (auto& [depth, child] : std::map<int, Object*>(state.children)) vm.RemoveClip(child);
  state.drawing.reset();
  state.picture = render::PictureShape(std::move(bitmap));
  TellLoaders(vm, target, clip, true);
  return true;
}

void InstallLoaderBuiltins(Vm& vm) {
  DefineMethod(vm, vm.clipProto, "loadMovie", LoadMovieMethod);
  // Before version 7 clips get loadMovie but no MovieClipLoader global exists.
  if (vm.version < 7) return;
  Object* proto = vm.NewObject();
  // Both the call and the construct behaviour return undefined.
  Object* constructor =
      vm.NewNativeFunction([](Vm&, Value, std::span<const Value>) { return Value(); },
                           [](Vm&, Value, std::span<const Value>) { return Value(); });
  constructor->Define("prototype", Value::Obj(proto), kDontEnum | kDontDelete | kReadOnly);
  proto->Define("constructor", Value::Obj(constructor), kDontEnum);
  DefineMethod(vm, proto, "loadClip", LoadClip);
  vm.global->Define("MovieClipLoader", Value::Obj(constructor), kDontEnum);
}

}  // namespace vantrel::player
