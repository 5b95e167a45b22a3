/*
 * Implements the MovieClip script methods as native functions over a clip object's ClipState. They
 * cover timeline navigation, URL requests, depth management (attach, create, duplicate, remove,
 * swap), geometry (bounds, point conversion, hit tests) and dragging. Each method first uses
 * ClipOf to check that `this` is a clip, and returns undefined otherwise (hitTest returns false).
 * The work is handed to the Vm (ClipGotoFrame, NewClip, RemoveClip, ResolveTargetPath) and to the
 * clip geometry helpers, with the parent's depth-keyed children map as the shared state.
 * InstallClipBuiltins builds the prototype and the MovieClip constructor, and RegisterClass maps
 * exported symbols to constructors.
 */
#include <cmath>

#include "core/player/clip_geometry.h"
#include "core/player/dragging.h"
#include "core/player/drawing.h"
#include "core/player/mouse_targets.h"
#include "core/player/vm.h"
#include "core/text/ascii.h"

namespace vantrel::player {
namespace {

// Only objects carrying clip state count as clips, so every method called on any other `this` does
// nothing.
Object* ClipOf(const Value& thisValue) {
  if (thisValue.IsObject() && thisValue.object->clip) return thisValue.object;
  return nullptr;
}

// A frame number, a label or "path:frame"; the path may move the goto to another clip.
int FrameArg(Vm& vm, Object*& clip, const Value& frame) {
  // Strings and objects go through text parsing; anything else takes the numeric path below.
  if (frame.IsString() || frame.IsObject()) {
    std::string text = vm.ToString(frame);
    // The last colon splits path from frame, so "a:b:5" resolves path "a:b" and frame "5".
    size_t colon = text.rfind(':');
    if (colon != std::string::npos) {
      // The clip is a reference parameter, so Goto then acts on the resolved clip; an unresolvable
      // path or a non-clip target returns -1 and no goto happens.
      clip = vm.ResolveTargetPath(clip, text.substr(0, colon));
      text = text.substr(colon + 1);
      if (!clip || !clip->clip) return -1;
    }
    // Text that is not a number is looked up as a frame label; numeric text is a 1-based frame, so
    // "3" becomes index 2.
    double number = StringToNumber(text, 5);
    if (std::isnan(number)) return vm.FindLabel(clip, text);
    return ClampToInt(number) - 1;
  }
  double number = vm.ToNumber(frame);
  if (std::isnan(number)) return -1;
  // Numbers are 1-based too: frame 1 becomes index 0 and frame 0 becomes -1, which is ignored. The
  // subtraction is done unsigned so it wraps instead of overflowing, turning INT32_MIN into
  // INT32_MAX, which Goto then clamps.
  return static_cast<int32_t>(static_cast<uint32_t>(ToInt32(number)) - 1u);
}

Value Goto(Vm& vm, Value thisValue, std::span<const Value> args, bool play) {
  Object* clip = ClipOf(thisValue);
  if (!clip) return Value();
  int frame = FrameArg(vm, clip, Arg(args, 0));
  // Frames past the end clamp to the last one: gotoAndStop(99) on a 10-frame clip goes to index 9.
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
  // play and stop only flip the playing flag; nothing advances the frame here.
  if (Object* clip = ClipOf(self)) clip->clip->playing = true;
  return Value();
}

Value StopMethod(Vm&, Value self, std::span<const Value>) {
  if (Object* clip = ClipOf(self)) clip->clip->playing = false;
  return Value();
}

Value NextFrameMethod(Vm& vm, Value self, std::span<const Value>) {
  // Stepping a frame always stops playback, because play is passed as false.
  if (Object* clip = ClipOf(self)) vm.ClipGotoFrame(clip, clip->clip->currentFrame + 1, false);
  return Value();
}

Value PrevFrameMethod(Vm& vm, Value self, std::span<const Value>) {
  if (Object* clip = ClipOf(self))
    vm.ClipGotoFrame(clip, std::max(0, clip->clip->currentFrame - 1), false);
  return Value();
}

// getURL(url, window, method): "GET" or "POST" sends the clip's variables along.
Value GetUrlMethod(Vm& vm, Value self, std::span<const Value> args) {
  Object* clip = ClipOf(self);
  if (!clip || args.empty()) return Value();
  // A missing window or method becomes an empty string, and any method other than GET or POST
  // (case-insensitive) sends no variables.
  std::string window = args.size() > 1 ? vm.ToString(args[1]) : std::string();
  std::string method = args.size() > 2 ? vm.ToString(args[2]) : std::string();
  UrlMethod how = AsciiEqualNoCase(method, "GET")    ? UrlMethod::Get
                  : AsciiEqualNoCase(method, "POST") ? UrlMethod::Post
                                                     : UrlMethod::None;
  vm.GetUrl(vm.ToString(args[0]), window, how, UrlRequestKind::Navigate, clip);
  return Value();
}

// The byte counts belong to the whole movie, not to the clip, but they are reported only when
// called on a clip.
Value BytesLoaded(Vm& vm, Value self, std::span<const Value>) {
  if (!ClipOf(self)) return Value();
  return Value::Num(static_cast<double>(vm.movie->loadedLength));
}

Value BytesTotal(Vm& vm, Value self, std::span<const Value>) {
  if (!ClipOf(self)) return Value();
  return Value::Num(static_cast<double>(vm.movie->byteLength));
}

// Script depths the player accepts for new clips, and those whose clips a script may remove:
// the timeline's own depths (below 0) are out of reach.
constexpr int64_t kMinScriptDepth = -kTimelineDepthOffset;
constexpr int64_t kMaxScriptDepth = 2130706428 - kTimelineDepthOffset;
// RemoveMovieClip uses this as an exclusive upper bound together with a lower bound of 0, so
// scripts can accept a wider depth range than they can remove.
constexpr int64_t kRemovableDepthEnd = 2130706416 - kTimelineDepthOffset;
// What getBounds gives for a clip with nothing in it: the player's empty box, in pixels.
constexpr double kNoBounds = 0x7FFFFFF / 20.0;

// Both bounds are inclusive, so kMinScriptDepth and kMaxScriptDepth themselves pass.
bool AcceptedDepth(int64_t depth) {
  return depth >= kMinScriptDepth && depth <= kMaxScriptDepth;
}

// A missing or non-object argument gives null; this is used for the optional init objects.
Object* ObjectArg(std::span<const Value> args, size_t index) {
  Value value = Arg(args, index);
  return value.IsObject() ? value.object : nullptr;
}

// A clip given as itself or as a target path from the clip the method runs on.
Object* ClipArg(Vm& vm, Object* from, const Value& value) {
  // An object that is not a clip gives null rather than being read as a path; null and undefined
  // give null too.
  if (value.IsObject()) return value.object->clip ? value.object : nullptr;
  if (value.IsNullish()) return nullptr;
  // Any other value is turned into a path resolved relative to `from`.
  Object* clip = vm.ResolveTargetPath(from, vm.ToString(value));
  return clip && clip->clip ? clip : nullptr;
}

// The timeline stops managing a clip a script has moved.
void TakeFromTimeline(Object* clip) {
  // Repeated calls are harmless because placedByScript short-circuits. The first call records the
  // clip's placeKey in its parent's releasedPlacements set.
  ClipState& state = *clip->clip;
  if (state.placedByScript) return;
  if (state.parent) state.parent->clip->releasedPlacements.insert(state.placeKey);
  state.placedByScript = true;
}

Value AttachMovie(Vm& vm, Value self, std::span<const Value> args) {
  Object* parent = ClipOf(self);
  // Symbol, name and depth are required; the depth is range-checked before the symbol is looked
  // up, and a fourth argument may supply an init object.
  if (!parent || args.size() < 3) return Value();
  std::string symbol = vm.ToString(args[0]);
  std::string name = vm.ToString(args[1]);
  int depth = ToInt32(vm.ToNumber(args[2]));
  if (!AcceptedDepth(depth)) return Value();
  int character = vm.ExportedCharacter(symbol);
  Object* clip = vm.AttachSymbol(parent, character, std::move(name), depth, ObjectArg(args, 3));
  return clip ? Value::Obj(clip) : Value();
}

Value CreateEmptyMovieClip(Vm& vm, Value self, std::span<const Value> args) {
  Object* parent = ClipOf(self);
  if (!parent || args.size() < 2) return Value();
  std::string name = vm.ToString(args[0]);
  int depth = ToInt32(vm.ToNumber(args[1]));
  // Any clip already at the depth is removed first, so the new clip takes its slot.
  if (auto it = parent->clip->children.find(depth); it != parent->clip->children.end())
    vm.RemoveClip(it->second);
  // A single-frame timeline marked complete gives a clip that is fully loaded and has nothing on
  // it.
  auto empty = std::make_shared<TimelineDef>();
  empty->frames.resize(1);
  empty->complete = true;
  Object* clip = vm.NewClip(std::move(empty), parent, std::move(name), depth);
  // The clip starts on its only frame and is marked as script-placed, so it is not taken for a
  // timeline placement.
  clip->clip->placedByScript = true;
  clip->clip->currentFrame = 0;
  return Value::Obj(clip);
}

Value RemoveMovieClip(Vm& vm, Value self, std::span<const Value>) {
  Object* clip = ClipOf(self);
  // A clip with no parent (the root) is never removed.
  if (!clip || !clip->clip->parent) return Value();
  int depth = clip->clip->depth;
  // Only depths from 0 up to kRemovableDepthEnd, exclusive, are removable; clips at timeline
  // depths below 0 stay.
  if (depth >= 0 && depth < kRemovableDepthEnd) vm.RemoveClip(clip);
  return Value();
}

// The copy shows the same character with the original's transform and clip events; the
// method's depth is a script depth.
Value DuplicateMovieClip(Vm& vm, Value self, std::span<const Value> args) {
  Object* source = ClipOf(self);
  // A parent is required because the copy goes into the same parent as the original.
  if (!source || !source->clip->parent || args.size() < 2) return Value();
  Object* parent = source->clip->parent;
  std::string name = vm.ToString(args[0]);
  int depth = ToInt32(vm.ToNumber(args[1]));
  if (!AcceptedDepth(depth)) return Value();
  const ClipState& original = *source->clip;
  // As with createEmptyMovieClip, any occupant of the target depth is removed before the copy is
  // made.
  if (auto it = parent->clip->children.find(depth); it != parent->clip->children.end())
    vm.RemoveClip(it->second);
  Object* clip = vm.NewClip(original.timeline, parent, std::move(name), depth);
  ClipState& copy = *clip->clip;
  copy.placedByScript = true;
  copy.character = original.character;
  copy.characterId = original.characterId;
  copy.matrix = original.matrix;
  copy.scaleRotationKnown = original.scaleRotationKnown;
  copy.xScale = original.xScale;
  copy.yScale = original.yScale;
  copy.rotation = original.rotation;
  copy.skew = original.skew;
  copy.alpha = original.alpha;
  copy.colorTransform = original.colorTransform;
  copy.colorTransformedByScript = original.colorTransformedByScript;
  // The drawing is copy-constructed into a new object, so later drawing on either clip leaves the
  // other unchanged.
  if (original.drawing) copy.drawing = std::make_shared<Drawing>(*original.drawing);
  copy.clipEvents = original.clipEvents;
  // The clip is started only after its transform, colours and clip events are set, with the
  // optional third argument as its init object.
  vm.StartScriptClip(clip, ObjectArg(args, 2));
  return Value::Obj(clip);
}

Value SwapDepths(Vm& vm, Value self, std::span<const Value> args) {
  Object* clip = ClipOf(self);
  if (!clip || !clip->clip->parent) return Value();
  Object* parent = clip->clip->parent;
  Value target = Arg(args, 0);
  int64_t depth;
  // Only a value that is already a number is a depth; a numeric string such as "5" is resolved as
  // a clip path instead.
  if (target.IsNumber()) {
    depth = ToInt32(target.number);
  } else {
    Object* other = ClipArg(vm, clip, target);
    // The named clip must be live and share this clip's parent.
    if (!other || other->clip->removed || other->clip->parent != parent) return Value();
    depth = other->clip->depth;
  }
  // Swapping to the current depth, or to one outside the script range, does nothing.
  if (!AcceptedDepth(depth) || depth == clip->clip->depth) return Value();
  auto& children = parent->clip->children;
  int from = clip->clip->depth;
  // The clip's own entry is erased first. Example: with this clip at 3 and another at 7,
  // swapDepths(7) puts the other clip at 3 and this one at 7; if 7 were empty, depth 3 would
  // simply become free.
  children.erase(from);
  if (auto it = children.find(static_cast<int>(depth)); it != children.end()) {
    Object* other = it->second;
    // Both clips that move are taken away from timeline control.
    TakeFromTimeline(other);
    other->clip->depth = from;
    children[from] = other;
  }
  TakeFromTimeline(clip);
  clip->clip->depth = static_cast<int>(depth);
  children[clip->clip->depth] = clip;
  return Value();
}

Value GetDepth(Vm&, Value self, std::span<const Value>) {
  Object* clip = ClipOf(self);
  return clip ? Value::Num(clip->clip->depth) : Value();
}

Value NextHighestDepth(Vm& vm, Value self, std::span<const Value>) {
  Object* clip = ClipOf(self);
  // getNextHighestDepth exists only for version 7 and later.
  if (!clip || vm.version < 7) return Value();
  auto& children = clip->clip->children;
  // The children map is ordered by depth, so rbegin holds the highest one. The max with 0 makes an
  // empty clip, or one with only negative timeline depths, report 0; children at -16383 and 4
  // report 5.
  int64_t highest = children.empty() ? -1 : children.rbegin()->first;
  return Value::Num(static_cast<double>(std::max<int64_t>(highest + 1, 0)));
}

// A depth holding a shape gives the clip itself: shapes are not script objects.
Value InstanceAtDepth(Vm& vm, Value self, std::span<const Value> args) {
  Object* clip = ClipOf(self);
  if (!clip || vm.version < 7 || args.empty()) return Value();
  auto& children = clip->clip->children;
  // An empty depth gives undefined; any character kind other than sprite, button or text gives
  // this clip.
  auto it = children.find(ToInt32(vm.ToNumber(args[0])));
  if (it == children.end()) return Value();
  CharacterKind kind = it->second->clip->character;
  bool scriptObject =
      kind == CharacterKind::Sprite || kind == CharacterKind::Button || kind == CharacterKind::Text;
  return Value::Obj(scriptObject ? it->second : clip);
}

// Maps the clip's own bounds through its clip-to-stage matrix into stage coordinates.
Rect StageBounds(Vm& vm, Object* clip) {
  return TransformRect(ClipBounds(*vm.movie, clip), ClipToStage(clip));
}

Value GetBounds(Vm& vm, Value self, std::span<const Value> args) {
  Object* clip = ClipOf(self);
  if (!clip) return Value();
  Object* space = clip;
  if (!args.empty()) {
    // An empty string gives undefined instead of being resolved as a path.
    if (args[0].IsString() && args[0].string.empty()) return Value();
    space = ClipArg(vm, clip, args[0]);
    if (!space) return Value();
  }
  Rect bounds = ClipBounds(*vm.movie, clip);
  // For another coordinate space, bounds go from the clip to the stage and then through the
  // inverse of the space's stage matrix. If that matrix cannot be inverted, the result is an empty
  // Rect.
  if (space != clip) {
    Matrix toSpace;
    bounds = Invert(ClipToStage(space), toSpace)
                 ? TransformRect(bounds, Multiply(toSpace, ClipToStage(clip)))
                 : Rect{};
  }
  Object* result = vm.NewObject();
  auto put = [&](const char* name, double twips) {
    // Bounds are kept in twips and reported in pixels, 20 twips each; a box that is not valid
    // reports kNoBounds in all four fields.
    vm.PutProperty(result, name, Value::Num(bounds.valid ? twips / 20 : kNoBounds));
  };
  put("xMin", bounds.xMin);
  put("yMin", bounds.yMin);
  put("xMax", bounds.xMax);
  put("yMax", bounds.yMax);
  return Value::Obj(result);
}

// localToGlobal and globalToLocal: the point's own x and y, numbers only, as whole twips.
Value MovePoint(Vm& vm, Value self, std::span<const Value> args, bool toStage) {
  Object* clip = ClipOf(self);
  Object* point = ObjectArg(args, 0);
  if (!clip || !point) return Value();
  // Only the point's own properties count, not inherited ones, and the name lookup follows the
  // VM's case-sensitivity setting.
  Property* x = point->FindOwn("x", vm.CaseSensitive());
  Property* y = point->FindOwn("y", vm.CaseSensitive());
  // A missing or non-number x or y leaves the point unchanged.
  if (!x || !y || !x->value.IsNumber() || !y->value.IsNumber()) return Value();
  Matrix matrix = ClipToStage(clip);
  // globalToLocal uses the inverse matrix; if it cannot be inverted, the point is left unchanged.
  if (!toStage && !Invert(ClipToStage(clip), matrix)) return Value();
  // Pixels are rounded to whole twips before the transform: x = 1.23 gives 24.6, rounded to 25
  // twips, and an identity transform writes back 1.25.
  double px = std::round(x->value.number * 20), py = std::round(y->value.number * 20);
  // A zero-size rect is transformed so that its xMin and yMin carry the moved point.
  Rect moved = TransformRect({px, py, px, py, true}, matrix);
  vm.PutProperty(point, "x", Value::Num(moved.xMin / 20));
  vm.PutProperty(point, "y", Value::Num(moved.yMin / 20));
  return Value();
}

Value LocalToGlobal(Vm& vm, Value self, std::span<const Value> args) {
  return MovePoint(vm, self, args, true);
}

Value GlobalToLocal(Vm& vm, Value self, std::span<const Value> args) {
  return MovePoint(vm, self, args, false);
}

// A point in the root's coordinates, or another clip; both go by bounding boxes on the stage,
// unless the shape flag asks for the point to be tested against the shapes themselves.
Value HitTest(Vm& vm, Value self, std::span<const Value> args) {
  Object* clip = ClipOf(self);
  if (!clip) return Value::Bool(false);
  if (args.size() >= 2) {
    // With two or more arguments, x and y are root coordinates in pixels, converted to stage twips
    // through the root's matrix; a non-finite coordinate gives false.
    double x = vm.ToNumber(args[0]), y = vm.ToNumber(args[1]);
    if (!std::isfinite(x) || !std::isfinite(y)) return Value::Bool(false);
    Rect point = TransformRect({x * 20, y * 20, x * 20, y * 20, true}, ClipToStage(vm.root));
    // A truthy third argument tests the point against the clip's shapes instead of its stage
    // bounding box.
    if (args.size() >= 3 && vm.ToBoolean(args[2]))
      return Value::Bool(ClipHitsPoint(vm, clip, point.xMin, point.yMin));
    return Value::Bool(Contains(StageBounds(vm, clip), point.xMin, point.yMin));
  }
  // A single argument is a clip or path, and its stage box is tested for overlap; a clip that
  // cannot be resolved, or no arguments at all, gives false.
  if (args.size() == 1) {
    Object* other = ClipArg(vm, clip, args[0]);
    if (other) return Value::Bool(Intersects(StageBounds(vm, clip), StageBounds(vm, other)));
  }
  return Value::Bool(false);
}

// startDrag(lockCenter, left, top, right, bottom): the limits, in the parent's pixels, only when
// all four are given.
Value StartDragMethod(Vm& vm, Value self, std::span<const Value> args) {
  Object* clip = ClipOf(self);
  if (!clip) return Value();
  Rect limits;
  // Limits are set only with all five arguments; they are scaled from pixels to twips, so (false,
  // 0, 0, 10, 5) gives 0, 0, 200, 100.
  if (args.size() >= 5)
    limits = {vm.ToNumber(args[1]) * 20, vm.ToNumber(args[2]) * 20, vm.ToNumber(args[3]) * 20,
              vm.ToNumber(args[4]) * 20, true};
  StartDrag(vm, clip, vm.ToBoolean(Arg(args, 0)), limits);
  return Value();
}

// Stops the current drag whatever `this` is.
Value StopDragMethod(Vm& vm, Value, std::span<const Value>) {
  StopDrag(vm);
  return Value();
}

}  // namespace

// Object.registerClass: a function, or null to forget the symbol's class.
Value RegisterClass(Vm& vm, Value, std::span<const Value> args) {
  // Returns false for fewer than two arguments, for a second argument that is neither a function
  // (native or scripted) nor null/undefined, or for a symbol that is not exported.
  if (args.size() < 2) return Value::Bool(false);
  const Value& constructor = args[1];
  bool function = constructor.IsObject() && (constructor.object->native || constructor.object->def);
  if (!function && !constructor.IsNullish()) return Value::Bool(false);
  int character = vm.ExportedCharacter(vm.ToString(args[0]));
  if (character < 0) return Value::Bool(false);
  // A function maps the symbol's character to the constructor, replacing any earlier one; null or
  // undefined removes the mapping.
  if (function)
    vm.registeredClasses[character] = constructor.object;
  else
    vm.registeredClasses.erase(character);
  return Value::Bool(true);
}

void InstallClipBuiltins(Vm& vm) {
  vm.clipProto = vm.NewObject();
  // The MovieClip constructor itself does nothing and returns undefined.
  Object* movieClip =
      vm.NewNativeFunction([](Vm&, Value, std::span<const Value>) { return Value(); });
  // The prototype link is read-only, undeletable and hidden from enumeration.
  movieClip->Define("prototype", Value::Obj(vm.clipProto), kDontEnum | kDontDelete | kReadOnly);
  vm.clipProto->Define("constructor", Value::Obj(movieClip), kDontEnum);
  struct Method {
    const char* name;
    NativeFn fn;
  };
  // Each entry becomes a method on clipProto, shared by every clip that uses that prototype.
  for (const Method& m : {Method{"play", PlayMethod},
                          {"stop", StopMethod},
                          {"gotoAndPlay", GotoAndPlay},
                          {"gotoAndStop", GotoAndStop},
                          {"nextFrame", NextFrameMethod},
                          {"prevFrame", PrevFrameMethod},
                          {"getURL", GetUrlMethod},
                          {"getBytesLoaded", BytesLoaded},
                          {"getBytesTotal", BytesTotal},
                          {"createEmptyMovieClip", CreateEmptyMovieClip},
                          {"removeMovieClip", RemoveMovieClip},
                          {"duplicateMovieClip", DuplicateMovieClip},
                          {"getDepth", GetDepth},
                          {"getNextHighestDepth", NextHighestDepth},
                          {"getInstanceAtDepth", InstanceAtDepth},
                          {"swapDepths", SwapDepths},
                          {"attachMovie", AttachMovie},
                          {"getBounds", GetBounds},
                          {"localToGlobal", LocalToGlobal},
                          {"globalToLocal", GlobalToLocal},
                          {"hitTest", HitTest},
                          {"startDrag", StartDragMethod},
                          {"stopDrag", StopDragMethod}})
    DefineMethod(vm, vm.clipProto, m.name, m.fn);
  vm.global->Define("MovieClip", Value::Obj(movieClip), kDontEnum);
}

}  // namespace vantrel::player
