#include <cmath>

#include "core/player/vm.h"

namespace vantrel::player {
namespace {

Object* ClipOf(const Value& thisValue) {
  if (thisValue.IsObject() && thisValue.object->clip) return thisValue.object;
  return nullptr;
}

// A frame number, a label or "path:frame"; the path may move the goto to another clip.
int FrameArg(Vm& vm, Object*& clip, const Value& frame) {
  if (frame.IsString() || frame.IsObject()) {
    std::string text = vm.ToString(frame);
    size_t colon = text.rfind(':');
    if (colon != std::string::npos) {
      clip = vm.ResolveTargetPath(clip, text.substr(0, colon));
      text = text.substr(colon + 1);
      if (!clip || !clip->clip) return -1;
    }
    double number = StringToNumber(text, 5);
    if (std::isnan(number)) return vm.FindLabel(clip, text);
    return ClampToInt(number) - 1;
  }
  double number = vm.ToNumber(frame);
  if (std::isnan(number)) return -1;
  return static_cast<int32_t>(static_cast<uint32_t>(ToInt32(number)) - 1u);
}

Value Goto(Vm& vm, Value thisValue, std::span<const Value> args, bool play) {
  Object* clip = ClipOf(thisValue);
  if (!clip) return Value();
  int frame = FrameArg(vm, clip, Arg(args, 0));
  if (frame >= 0) vm.ClipGotoFrame(clip, std::min(frame, clip->clip->TotalFrames() - 1), play);
  return Value();
}

Value GotoAndPlay(Vm& vm, Value self, std::span<const Value> args) {
  return Goto(vm, self, args, true);
}
Value GotoAndStop(Vm& vm, Value self, std::span<const Value> args) {
  return Goto(vm, self, args, false);
}

Value PlayMethod(Vm&, Value self, std::span<const Value>) {
  if (Object* clip = ClipOf(self)) clip->clip->playing = true;
  return Value();
}

Value StopMethod(Vm&, Value self, std::span<const Value>) {
  if (Object* clip = ClipOf(self)) clip->clip->playing = false;
  return Value();
}

Value NextFrameMethod(Vm& vm, Value self, std::span<const Value>) {
  if (Object* clip = ClipOf(self)) vm.ClipGotoFrame(clip, clip->clip->currentFrame + 1, false);
  return Value();
}

Value PrevFrameMethod(Vm& vm, Value self, std::span<const Value>) {
  if (Object* clip = ClipOf(self))
    vm.ClipGotoFrame(clip, std::max(0, clip->clip->currentFrame - 1), false);
  return Value();
}

Value BytesLoaded(Vm& vm, Value self, std::span<const Value>) {
  if (!ClipOf(self)) return Value();
  return Value::Num(static_cast<double>(vm.movie->byteLength));
}

Value CreateEmptyMovieClip(Vm& vm, Value self, std::span<const Value> args) {
  Object* parent = ClipOf(self);
  if (!parent || args.size() < 2) return Value();
  int depth = ToInt32(vm.ToNumber(args[1]));
  if (auto it = parent->clip->children.find(depth); it != parent->clip->children.end())
    it->second->clip->removed = true;
  auto empty = std::make_shared<TimelineDef>();
  empty->frames.resize(1);
  empty->complete = true;
  Object* clip = vm.NewClip(std::move(empty), parent, vm.ToString(args[0]), depth);
  clip->clip->placedByScript = true;
  clip->clip->currentFrame = 0;
  return Value::Obj(clip);
}

Value RemoveMovieClip(Vm&, Value self, std::span<const Value>) {
  Object* clip = ClipOf(self);
  if (!clip || !clip->clip->parent || !clip->clip->placedByScript) return Value();
  auto& siblings = clip->clip->parent->clip->children;
  auto it = siblings.find(clip->clip->depth);
  if (it != siblings.end() && it->second == clip) siblings.erase(it);
  clip->clip->removed = true;
  return Value();
}

Value DuplicateMovieClip(Vm& vm, Value self, std::span<const Value> args) {
  Object* source = ClipOf(self);
  if (!source || !source->clip->parent || args.size() < 2) return Value();
  Object* parent = source->clip->parent;
  int depth = ToInt32(vm.ToNumber(args[1]));
  if (auto it = parent->clip->children.find(depth); it != parent->clip->children.end())
    it->second->clip->removed = true;
  Object* clip = vm.NewClip(source->clip->timeline, parent, vm.ToString(args[0]), depth);
  clip->clip->placedByScript = true;
  clip->clip->character = source->clip->character;
  clip->clip->matrix = source->clip->matrix;
  clip->clip->clipEvents = source->clip->clipEvents;
  if (clip->clip->timeline) vm.ShowFrame(clip, 0);
  return Value::Obj(clip);
}

Value GetDepth(Vm&, Value self, std::span<const Value>) {
  Object* clip = ClipOf(self);
  return clip ? Value::Num(clip->clip->depth - (clip->clip->placedByScript ? 0 : 16384)) : Value();
}

Value NextHighestDepth(Vm&, Value self, std::span<const Value>) {
  Object* clip = ClipOf(self);
  if (!clip) return Value();
  int depth = 0;
  for (auto& [d, child] : clip->clip->children) depth = std::max(depth, d + 1);
  return Value::Num(depth);
}

Value HitTest(Vm&, Value, std::span<const Value>) {
  return Value::Bool(false);
}

}  // namespace

void InstallClipBuiltins(Vm& vm) {
  vm.clipProto = vm.NewObject();
  Object* movieClip =
      vm.NewNativeFunction([](Vm&, Value, std::span<const Value>) { return Value(); });
  movieClip->Define("prototype", Value::Obj(vm.clipProto), kDontEnum | kDontDelete | kReadOnly);
  vm.clipProto->Define("constructor", Value::Obj(movieClip), kDontEnum);
  struct Method {
    const char* name;
    NativeFn fn;
  };
  for (const Method& m : {Method{"play", PlayMethod},
                          {"stop", StopMethod},
                          {"gotoAndPlay", GotoAndPlay},
                          {"gotoAndStop", GotoAndStop},
                          {"nextFrame", NextFrameMethod},
                          {"prevFrame", PrevFrameMethod},
                          {"getBytesLoaded", BytesLoaded},
                          {"getBytesTotal", BytesLoaded},
                          {"createEmptyMovieClip", CreateEmptyMovieClip},
                          {"removeMovieClip", RemoveMovieClip},
                          {"duplicateMovieClip", DuplicateMovieClip},
                          {"getDepth", GetDepth},
                          {"getNextHighestDepth", NextHighestDepth},
                          {"hitTest", HitTest}})
    DefineMethod(vm, vm.clipProto, m.name, m.fn);
  vm.global->Define("MovieClip", Value::Obj(movieClip), kDontEnum);
}

}  // namespace vantrel::player
