/*
 * Drives movie clips along their timelines and resolves clip names and target paths for scripts.
 * ApplyFrame folds each frame's display commands into a map of placements per depth. PlacementsAt
 * caches that map per clip, so moving forward replays only the new frames. ShowFrame then brings
 * the clip's children in line with it: it removes children whose placement changed, updates those
 * that stay and creates the rest in tag order. Events, frame actions, init actions and
 * constructors are queued, never run inline, and DrainQueue runs them later. The rest maps
 * _x-style properties onto ClipState and walks colon, dot and slash paths to get and set
 * variables.
 */
#include <algorithm>
#include <cmath>
#include <map>

#include "core/player/clip_geometry.h"
#include "core/player/interpreter.h"
#include "core/player/text_field.h"
#include "core/player/vm.h"
#include "core/text/ascii.h"

namespace vantrel::player {
namespace {

void UpdatePlacement(TimelinePlacement& placement, const DisplayCommand& command) {
  // A field the command leaves out keeps its value. A ratio below 0, a clipDepth of 0 and a
  // blendMode of 0 all mean absent.
  if (command.hasMatrix) placement.matrix = command.matrix;
  if (command.hasColorTransform) placement.colorTransform = command.colorTransform;
  if (command.ratio >= 0) placement.ratio = command.ratio;
  if (command.clipDepth > 0) placement.clipDepth = command.clipDepth;
  if (command.blendMode > 0) placement.blendMode = command.blendMode;
}

// The placement's transform, colours, morph ratio and mask role on the clip it placed; a
// script's own changes stay.
void ApplyPlacement(ClipState& clip, const TimelinePlacement& placement) {
  if (!clip.transformedByScript) PlaceClipMatrix(clip, placement.matrix);
  if (!clip.colorTransformedByScript) clip.colorTransform = placement.colorTransform;
  clip.ratio = placement.ratio;
  // A clip becomes a mask only when the placement names a clip depth and no script has taken over
  // its masking. clipDepth is shifted by kTimelineDepthOffset, like child depths.
  clip.clipLayer = placement.clipDepth > 0 && !clip.maskedByScript;
  clip.clipDepth = placement.clipDepth - kTimelineDepthOffset;
  // Numbers past the last mode draw as normal, as 0 does.
  if (placement.blendMode > 0)
    clip.blendMode = placement.blendMode <= static_cast<int>(BlendMode::Hardlight)
                         ? static_cast<BlendMode>(placement.blendMode)
                         : BlendMode::Normal;
}

// Applies one frame's display commands to the placements, keyed by script depth.
// A move that names a new character replaces what stands at the depth, unless that is a movie
// clip or a button: those stay and only take the move.
bool Replaceable(const Movie& movie, int characterId) {
  // A character id that is not listed counts as replaceable.
  auto kind = movie.characters.find(characterId);
  return kind == movie.characters.end() ||
         (kind->second != CharacterKind::Sprite && kind->second != CharacterKind::Button);
}

void ApplyFrame(std::map<int, TimelinePlacement>& depths, const Movie& movie,
                const TimelineDef& timeline, int f) {
  const auto& commands = timeline.frames[f].commands;
  for (size_t i = 0; i < commands.size(); ++i) {
    const DisplayCommand& command = commands[i];
    if (command.remove) {
      // Depths are stored as script depths, tag depth minus kTimelineDepthOffset, the same keys
      // ShowFrame uses for children.
      depths.erase(command.depth - kTimelineDepthOffset);
      continue;
    }
    auto it = depths.find(command.depth - kTimelineDepthOffset);
    // A place without move always replaces. A move replaces only when it names a character other
    // than the one standing there, and that one is replaceable.
    bool replace = !command.move || (command.characterId >= 0 && it != depths.end() &&
                                     it->second.command->characterId != command.characterId &&
                                     Replaceable(movie, it->second.command->characterId));
    // A move to an empty depth creates a placement only if it names a character. Otherwise it is
    // dropped.
    if (command.move && it == depths.end()) {
      if (command.characterId < 0) continue;
      replace = true;
    }
    if (replace) {
      TimelinePlacement placement;
      // A replacement keeps what the command leaves out.
      if (command.move && it != depths.end()) placement = it->second;
      // The key gives each new placement a unique place in tag order. Frame 3, command 2 gives
      // 196610. ShowFrame sorts by it, and compares it with a child's placeKey to tell whether the
      // child still belongs to this placement. This holds while a frame has fewer than 65536
      // commands.
      placement.key = f * 65536 + static_cast<int>(i);
      placement.command = &command;
      placement.hasName = command.hasName;
      placement.name = command.name;
      UpdatePlacement(placement, command);
      depths[command.depth - kTimelineDepthOffset] = placement;
      continue;
    }
    // A plain move keeps the key, so the child already at the depth survives and only takes the
    // new values.
    UpdatePlacement(it->second, command);
    if (command.hasName) {
      it->second.hasName = true;
      it->second.name = command.name;
    }
  }
}

// What the timeline puts at each depth at the frame: forward from the frame last worked out,
// from the first frame when going back or when the clip has another timeline now.
const std::map<int, TimelinePlacement>& PlacementsAt(ClipState& state, const Movie& movie,
                                                     int frame) {
  // For example, going from frame 5 to 8 applies frames 6 to 8. Going back to 3 clears the map and
  // applies frames 0 to 3. Swapping the timeline also starts again from frame 0.
  if (state.placementsOf != state.timeline || frame < state.placementsFrame) {
    state.placements.clear();
    state.placementsFrame = -1;
    state.placementsOf = state.timeline;
  }
  for (int f = state.placementsFrame + 1; f <= frame; ++f)
    ApplyFrame(state.placements, movie, *state.timeline, f);
  state.placementsFrame = std::max(state.placementsFrame, frame);
  return state.placements;
}

bool Named(const Object* child) {
  // Only sprites, buttons and text fields can be found by name. A named shape is skipped by
  // ChildByName.
  CharacterKind kind = child->clip->character;
  return kind == CharacterKind::Sprite || kind == CharacterKind::Button ||
         kind == CharacterKind::Text;
}

// True only when the parent's children map still holds this exact object at its depth. A clip that
// was displaced at its depth or removed is not listed.
bool InChildren(Object* clip) {
  Object* parent = clip->clip->parent;
  if (!parent) return false;
  auto it = parent->clip->children.find(clip->clip->depth);
  return it != parent->clip->children.end() && it->second == clip;
}

}  // namespace

void ListChildName(Object* child) {
  // childNames is a multimap keyed by lower-cased name, so lookups can ignore case and several
  // clips can share a name. The child must have a parent.
  child->clip->parent->clip->childNames.emplace(AsciiLower(child->clip->name), child);
}

void UnlistChildName(Object* child) {
  auto& names = child->clip->parent->clip->childNames;
  auto [first, last] = names.equal_range(AsciiLower(child->clip->name));
  // Only this object's entry is erased. Other clips with the same name stay listed.
  for (auto it = first; it != last; ++it)
    if (it->second == child) {
      names.erase(it);
      return;
    }
}

void RenameClip(Object* clip, std::string name) {
  // A clip is unlisted and listed again only if it is still in its parent's children. Otherwise
  // only the name changes.
  bool listed = InChildren(clip);
  if (listed) UnlistChildName(clip);
  clip->clip->name = std::move(name);
  if (listed) ListChildName(clip);
}

Object* Vm::Parent(Object* clip) const {
  return clip && clip->clip ? clip->clip->parent : nullptr;
}

// A DefineEditText character becomes a text field; a malformed one stays empty.
void Vm::PlaceTextField(Object* clip) {
  auto tag = movie->definitions.find(clip->clip->characterId);
  if (tag == movie->definitions.end() || tag->second.code != kTagDefineEditText) return;
  TextFieldState field;
  try {
    // If parsing throws, the assignment never happens and the field stays default-constructed:
    // empty, with fontId -1, so no font is named. A text field is still made.
    field = ParseEditText(tag->second.body, version);
  } catch (const SwfError&) {
  }
  if (field.fontId >= 0) NameFieldFont(*movie, field);
  MakeTextField(*this, clip, std::move(field));
}

Object* Vm::NewClip(std::shared_ptr<const TimelineDef> timeline, Object* parent, std::string name,
                    int depth) {
  Object* clip = NewObject(clipProto);
  clip->kind = ObjectKind::Clip;
  clip->clip = std::make_unique<ClipState>();
  clip->clip->timeline = std::move(timeline);
  clip->clip->parent = parent;
  clip->clip->name = std::move(name);
  clip->clip->depth = depth;
  if (parent) {
    // A clip placed at a taken depth overwrites the slot and unlists the old clip's name. The old
    // object is not marked removed here.
    Object*& slot = parent->clip->children[depth];
    if (slot) UnlistChildName(slot);
    slot = clip;
    ListChildName(clip);
  }
  return clip;
}

void Vm::RunCode(const Code& code, Object* clip, bool unloading) {
  // A removed clip runs no code, except the unload actions that are queued with the unloading
  // flag.
  if (!code || !clip || (clip->clip && clip->clip->removed && !unloading)) return;
  Activation act;
  act.code = code;
  act.end = code->size();
  act.scope = FrameScope(clip);
  act.thisValue = Value::Obj(clip);
  act.target = act.baseClip = clip;
  int savedDepth = callDepth;
  try {
    RunActivation(act);
  } catch (const ScriptThrow&) {
  } catch (const ScriptAbort& abort) {
    ReportAbort(abort);
  } catch (const SwfError&) {
  }
  // callDepth is restored after any caught error, so an aborted script does not leave the depth
  // raised.
  callDepth = savedDepth;
}

Value Vm::RunActivation(Activation& act) {
  // The four registers live on this stack frame. The Restore guard puts the outer frameRegisters
  // back when Execute returns or throws.
  Value registers[4];
  act.registers = registers;
  act.registerCount = 4;
  Value* saved = frameRegisters;
  frameRegisters = registers;
  struct Restore {
    Value*& slot;
    Value* value;
    ~Restore() { slot = value; }
  } restore{frameRegisters, saved};
  return Execute(*this, act);
}

void Vm::DrainQueue() {
  // Does nothing while a script is running, so queued work runs only from the outermost level.
  // Actions a handler queues are appended and run by this same loop, in first-in, first-out order.
  if (runDepth > 0) return;
  while (!queue.empty()) {
    QueuedAction action = std::move(queue.front());
    queue.pop_front();
    // construct, then method, then code decides which kind of action this is.
    if (action.construct)
      ConstructClip(action.clip);
    else if (action.method)
      CallEventMethod(action.clip, action.method, action.args, action.unloading);
    else
      RunCode(action.code, action.clip, action.unloading);
  }
}

void Vm::CallEventMethod(Object* clip, const char* method, std::span<const Value> args,
                         bool unloading) {
  if (clip->clip && clip->clip->removed && !unloading) return;
  int savedDepth = callDepth;
  try {
    Value handler = GetProperty(clip, method, Value::Obj(clip));
    // A handler that is not an object is ignored, without an error.
    if (handler.IsObject()) Call(handler, Value::Obj(clip), args);
  } catch (const ScriptThrow&) {
  } catch (const ScriptAbort& abort) {
    ReportAbort(abort);
  } catch (const SwfError&) {
  }
  callDepth = savedDepth;
}

void Vm::QueueEvent(Object* clip, uint32_t event) {
  // clipEvents holds bit masks. Each handler whose mask includes the event is queued once.
  for (const ClipEventCode& handler : clip->clip->clipEvents)
    if (handler.events & event) queue.push_back({clip, handler.code});
}

void Vm::QueueUnload(Object* clip) {
  // Walks the subtree with an explicit stack instead of recursion. A parent's unload is queued
  // before its children's, and among siblings the highest depth comes first.
  std::vector<Object*> gone{clip};
  while (!gone.empty()) {
    Object* next = gone.back();
    gone.pop_back();
    for (const ClipEventCode& handler : next->clip->clipEvents)
      if (handler.events & kEventUnload) {
        QueuedAction action{next, handler.code};
        action.unloading = true;
        queue.push_back(std::move(action));
      }
    // Only sprites get the onUnload method call, and only through the same unloading flag that
    // lets removed clips still run it.
    if (next->clip->character == CharacterKind::Sprite) {
      QueuedAction action{next, nullptr, "onUnload"};
      action.unloading = true;
      queue.push_back(std::move(action));
    }
    for (auto& [depth, child] : next->clip->children) gone.push_back(child);
  }
}

void Vm::QueueLoad(Object* clip) {
  QueueEvent(clip, kEventLoad);
  // Clip-event load handlers are queued before the onLoad method.
  if (clip->clip->character == CharacterKind::Sprite) queue.push_back({clip, nullptr, "onLoad"});
}

// Brings the clip's children in line with the timeline at the frame and queues its actions.
void Vm::ShowFrame(Object* clip, int frame, bool queueActions) {
  ClipState& state = *clip->clip;
  if (!state.timeline || frame < 0 || frame >= state.TotalFrames()) return;
  // Going back forgets which placements scripts had taken over, so the timeline may create them
  // again.
  if (frame < state.currentFrame) state.releasedPlacements.clear();
  state.currentFrame = frame;
  const auto& wanted = PlacementsAt(state, *movie, frame);
  // Placements scripts took over are not made again.
  auto released = [&](const TimelinePlacement& placement) {
    return state.releasedPlacements.count(placement.key) > 0;
  };
  std::vector<Object*> created;
  for (auto it = state.children.begin(); it != state.children.end();) {
    Object* child = it->second;
    auto want = wanted.find(it->first);
    // A child stays if a script placed it. It also stays if the same placement, by key, still
    // stands at its depth and has not been released. Any other child is unloaded and removed.
    bool keep = child->clip->placedByScript || (want != wanted.end() && !released(want->second) &&
                                                want->second.key == child->clip->placeKey);
    if (keep) {
      ++it;
      continue;
    }
    // removed is set first, so the queued unload actions are the only code this child still runs.
    child->clip->removed = true;
    QueueUnload(child);
    UnlistChildName(child);
    it = state.children.erase(it);
  }
  std::vector<std::pair<int, const TimelinePlacement*>> byPlacement;
  for (auto& [depth, placement] : wanted)
    if (!released(placement)) byPlacement.emplace_back(depth, &placement);
  // Sorting by key creates new children in tag order, not depth order. A clip placed on frame 0 is
  // made before one placed on frame 2, whatever their depths.
  std::sort(byPlacement.begin(), byPlacement.end(),
            [](auto& a, auto& b) { return a.second->key < b.second->key; });
  for (auto& [depth, placementPtr] : byPlacement) {
    const TimelinePlacement& placement = *placementPtr;
    auto existing = state.children.find(depth);
    if (existing != state.children.end()) {
      Object* child = existing->second;
      // A script-placed clip at the depth blocks the timeline's placement there.
      if (child->clip->placedByScript) continue;
      ApplyPlacement(*child->clip, placement);
      if (placement.hasName && child->clip->name != placement.name)
        RenameClip(child, placement.name);
      continue;
    }
    const DisplayCommand& command = *placement.command;
    std::shared_ptr<const TimelineDef> timeline;
    CharacterKind kind = CharacterKind::Other;
    // A sprite id gives the child a timeline. Any other listed id gives only its kind. An unknown
    // id stays Other.
    if (auto sprite = movie->sprites.find(command.characterId); sprite != movie->sprites.end()) {
      timeline = sprite->second;
      kind = CharacterKind::Sprite;
    } else if (auto character = movie->characters.find(command.characterId);
               character != movie->characters.end()) {
      kind = character->second;
    }
    // Unnamed placements get instance1, instance2 and so on, from one counter for the whole VM.
    std::string name =
        placement.hasName ? placement.name : "instance" + std::to_string(++instanceCount);
    Object* child = NewClip(timeline, clip, name, depth);
    child->clip->character = kind;
    child->clip->placeKey = placement.key;
    child->clip->characterId = command.characterId;
    // The text field is made before the placement is applied.
    PlaceTextField(child);
    ApplyPlacement(*child->clip, placement);
    child->clip->clipEvents = command.clipEvents;
    created.push_back(child);
  }
  const FrameDef& frameDef = state.timeline->frames[frame];
  for (const Code& code : frameDef.initActions)
    if (initActionsRun.insert(code.get()).second) queue.push_back({clip, code});
  // Only exported symbols can have a class; it may be registered by the init actions above.
  if (!movie->exports.empty())
    for (Object* child : created)
      if (child->clip->timeline) {
        QueuedAction construct{child, nullptr};
        construct.construct = true;
        queue.push_back(std::move(construct));
      }
  // queueActions is false when a goto ran past the end. The frame's actions and sounds are then
  // skipped.
  if (queueActions) {
    for (const Code& code : frameDef.actions) queue.push_back({clip, code});
    for (const SoundStart& start : frameDef.sounds)
      sounds.Start(start.soundId, start.info, clip, nullptr);
  }
  // Each new child queues its load and then shows its own first frame, which queues that frame's
  // actions after the parent's.
  for (Object* child : created) {
    QueueLoad(child);
    if (child->clip->timeline) ShowFrame(child, 0);
  }
}

void Vm::ClipGotoFrame(Object* clip, int frame, bool play) {
  ClipState& state = *clip->clip;
  // playing is set even when the frame is invalid or does not change.
  state.playing = play;
  if (!state.timeline || frame < 0) return;
  // A frame past the end lands on the last one without running its actions.
  int last = state.TotalFrames() - 1;
  bool pastEnd = frame > last;
  frame = std::min(frame, last);
  if (frame == state.currentFrame) return;
  ShowFrame(clip, frame, !pastEnd);
}

int Vm::FindLabel(Object* clip, std::string_view label) {
  // Labels match without regard to case, and the first match in the labels map wins.
  if (!clip->clip->timeline) return -1;
  for (const auto& [name, frame] : clip->clip->timeline->labels)
    if (AsciiEqualNoCase(name, label)) return frame;
  return -1;
}

bool Vm::ClipGotoLabel(Object* clip, std::string_view label, bool play) {
  int frame = FindLabel(clip, label);
  if (frame < 0) return false;
  ClipGotoFrame(clip, frame, play);
  return true;
}

// Children step before their parent, the highest depth first, so a parent's frame script sees
// its children already on their new frames; clips the parent places now start next tick.
void Vm::AdvanceTree(Object* clip, bool loop) {
  ClipState& state = *clip->clip;
  if (state.removed) return;
  std::vector<Object*> children;
  // The children are copied first, because ShowFrame can add and remove entries in the map while
  // it is walked.
  for (auto it = state.children.rbegin(); it != state.children.rend(); ++it)
    children.push_back(it->second);
  for (Object* child : children)
    if (!child->clip->removed && child->clip->timeline) AdvanceTree(child, loop);
  if (state.removed) return;
  QueueEvent(clip, kEventEnterFrame);
  queue.push_back({clip, nullptr, "onEnterFrame"});
  int total = state.TotalFrames();
  // A clip with one frame never advances, though its enterFrame events are still queued.
  if (state.playing && state.timeline && total > 1) {
    int next = state.currentFrame + 1;
    if (next >= total) {
      // At the last frame: root stops when it is not looping. Any clip whose timeline is not
      // complete stays on its last frame, and only root is marked stopped. Other clips wrap to
      // frame 0.
      if ((clip == root && !loop) || !state.timeline->complete) {
        if (clip == root) state.playing = false;
        next = -1;
      } else {
        next = 0;
      }
    }
    if (next >= 0) ShowFrame(clip, next);
  }
}

std::string Vm::TargetPath(Object* clip) {
  std::vector<std::string> names;
  for (Object* current = clip; current && current->clip; current = current->clip->parent) {
    // The parentless clip is not named. Root alone gives "_level0", and children a then b give
    // "_level0.a.b".
    if (!current->clip->parent) break;
    names.push_back(current->clip->name);
  }
  std::string path = "_level0";
  for (auto it = names.rbegin(); it != names.rend(); ++it) path += "." + *it;
  return path;
}

namespace {

std::string SlashPath(Object* clip) {
  std::vector<std::string> names;
  for (Object* current = clip; current && current->clip && current->clip->parent;
       current = current->clip->parent)
    names.push_back(current->clip->name);
  // Root gives "/", and children a then b give "/a/b".
  if (names.empty()) return "/";
  std::string path;
  for (auto it = names.rbegin(); it != names.rend(); ++it) path += "/" + *it;
  return path;
}

// The position in this list is the property number used by ClipProperty and SetClipProperty. The
// two switches must follow this order.
constexpr const char* kPropertyNames[] = {
    "_x",           "_y",           "_xscale",       "_yscale",       "_currentframe",
    "_totalframes", "_alpha",       "_visible",      "_width",        "_height",
    "_rotation",    "_target",      "_framesloaded", "_name",         "_droptarget",
    "_url",         "_highquality", "_focusrect",    "_soundbuftime", "_quality",
    "_xmouse",      "_ymouse"};

// _highquality: 0 low, 1 high, 2 best.
int HighQualityNumber(Quality quality) {
  return quality == Quality::Best ? 2 : quality == Quality::Low ? 0 : 1;
}

// Names match without regard to case, so "_X" gives 0. A name without a leading '_' never matches.
int PropertyIndex(std::string_view name) {
  if (name.size() < 2 || name[0] != '_') return -1;
  for (int i = 0; i < static_cast<int>(std::size(kPropertyNames)); ++i)
    if (AsciiEqualNoCase(name, kPropertyNames[i])) return i;
  return -1;
}

}  // namespace

Value Vm::ClipProperty(Object* clip, int index) {
  ClipState& state = *clip->clip;
  const Matrix& m = state.matrix;
  switch (index) {
    case 0:
      // Positions are stored in twips, so 200 twips read as 10.
      return Value::Num(m.translateX / 20.0);
    case 1:
      return Value::Num(m.translateY / 20.0);
    case 2:
      return Value::Num(ClipXScale(state));
    case 3:
      return Value::Num(ClipYScale(state));
    case 4:
      // Frames are counted from 1 for scripts. A clip with no timeline reports frame 1.
      return Value::Num(state.timeline ? state.currentFrame + 1 : 1);
    case 5:
      return Value::Num(state.TotalFrames());
    case 6:
      return Value::Num(state.alpha);
    case 7:
      return Value::Bool(state.visible);
    case 8:
      return Value::Num(ClipWidth(*movie, clip));
    case 9:
      return Value::Num(ClipHeight(*movie, clip));
    case 10:
      return Value::Num(ClipRotation(state));
    case 11:
      return Value::Str(SlashPath(clip));
    case 12:
      // _framesloaded reports the same count as _totalframes.
      return Value::Num(state.TotalFrames());
    case 13:
      return Value::Str(state.name);
    case 14: {
      Object* target = state.dropTarget;
      bool live = target && target->clip && !target->clip->removed;
      // A removed or unset drop target gives an empty string.
      return Value::Str(live ? SlashPath(target) : std::string());
    }
    case 15:
      return Value::Str("");
    case 16:
      return Value::Num(HighQualityNumber(input.stage.quality));
    case 17:
      if (clip == root) return Value::Bool(input.focusRect);
      // A clip that never set its own value gives null.
      return state.focusRectSet ? Value::Bool(state.focusRect) : Value::Null();
    case 18:
      return Value::Num(5);
    case 19:
      return Value::Str(QualityName(input.stage.quality));
    case 20:
    case 21:
      return Value::Num(MouseInClip(*this, clip, index == 21));
    default:
      return Value();
  }
}

void Vm::SetClipProperty(Object* clip, int index, const Value& value) {
  ClipState& state = *clip->clip;
  // Undefined, null and numbers that are not finite leave numeric properties as they are.
  double number = ToNumber(value);
  bool usable = !value.IsNullish() && std::isfinite(number);
  switch (index) {
    case 0:
    case 1:
      if (!usable) break;
      (index == 0 ? state.matrix.translateX : state.matrix.translateY) = std::round(number * 20);
      state.transformedByScript = true;
      break;
    case 2:
      if (usable) SetClipXScale(state, number);
      break;
    case 3:
      if (usable) SetClipYScale(state, number);
      break;
    case 6:
      if (usable) state.alpha = number;
      break;
    case 7:
      // Visibility takes any value through ToBoolean, so undefined hides the clip.
      state.visible = ToBoolean(value);
      break;
    case 8:
    case 9:
      if (!usable) break;
      // A text field's _width and _height change its box, not its scale.
      if (TextFieldState* field = state.textField.get())
        ResizeTextField(*field, index == 8, number);
      else if (index == 8)
        SetClipWidth(*movie, clip, number);
      else
        SetClipHeight(*movie, clip, number);
      break;
    case 10:
      if (usable) SetClipRotation(state, number);
      break;
    case 13:
      RenameClip(clip, ToString(value));
      break;
    case 17:
      // The root's is the global one; another clip's follows the global one while unset.
      if (clip == root)
        input.focusRect = ToBoolean(value);
      else
        state.focusRectSet = !value.IsNullish();
      state.focusRect = ToBoolean(value);
      break;
    case 16:
      // 2 and above is Best, 1 up to 2 is High, and anything lower is Low, so 1.5 gives High.
      if (usable)
        input.stage.quality = number >= 2   ? Quality::Best
                              : number >= 1 ? Quality::High
                                            : Quality::Low;
      break;
    case 19:
      if (auto quality = ParseQuality(ToString(value))) input.stage.quality = *quality;
      break;
    default:
      break;
  }
}

// The deepest child of that name wins.
Object* Vm::ChildByName(Object* clip, std::string_view name) {
  if (!clip->clip) return nullptr;
  // The multimap lookup already ignores case. In case-sensitive mode the exact name must match as
  // well.
  bool cs = CaseSensitive();
  Object* found = nullptr;
  auto [first, last] = clip->clip->childNames.equal_range(AsciiLower(name));
  for (auto it = first; it != last; ++it) {
    Object* child = it->second;
    // When several children match, the one at the highest depth wins.
    if (Named(child) && (!cs || child->clip->name == name) &&
        (!found || child->clip->depth > found->clip->depth))
      found = child;
  }
  return found;
}

Value Vm::ClipNamedProperty(Object* clip, std::string_view name, bool& found) {
  found = true;
  ClipState& state = *clip->clip;
  bool cs = CaseSensitive();
  auto is = [&](std::string_view want) { return cs ? name == want : AsciiEqualNoCase(name, want); };
  bool special = !name.empty() && name[0] == '_';
  // A name without a leading '_' can only be a child, never a built-in property.
  if (!special) {
    if (Object* child = ChildByName(clip, name)) return Value::Obj(child);
    found = false;
    return Value();
  }
  if (is("_root") || is("_level0")) return Value::Obj(root);
  if (is("_parent")) return state.parent ? Value::Obj(state.parent) : Value();
  // A child named like a property, such as "_x", shadows that property.
  if (Object* child = ChildByName(clip, name)) return Value::Obj(child);
  int index = PropertyIndex(name);
  if (index >= 0) return ClipProperty(clip, index);
  found = false;
  return Value();
}

bool Vm::SetClipNamedProperty(Object* clip, std::string_view name, const Value& value) {
  int index = PropertyIndex(name);
  // Returns false for names that are not clip properties, so the caller stores an ordinary
  // property. A read-only index still returns true but changes nothing.
  if (index < 0) return false;
  SetClipProperty(clip, index, value);
  return true;
}

namespace {

// How a path walk begins: what "this" names as its first name (variable paths only), and
// whether slash syntax holds from the start (a path without ':' or '.').
struct PathStart {
  // Set only for variable paths, and used only when "this" is the first name.
  Object* thisObject = nullptr;
  // Once slash syntax holds, a '.' no longer ends a name.
  bool slash = false;
};

bool IsName(Vm& vm, std::string_view name, std::string_view want) {
  return vm.CaseSensitive() ? name == want : AsciiEqualNoCase(name, want);
}

// One name of a path: a child clip before a variable of the same name.
Value PathStep(Vm& vm, Object* current, std::string_view name) {
  // _root, _level0 and _parent match without regard to case, but _global must match exactly.
  if (AsciiEqualNoCase(name, "_root") || AsciiEqualNoCase(name, "_level0"))
    return Value::Obj(vm.root);
  if (AsciiEqualNoCase(name, "_parent")) {
    Object* parent = vm.Parent(current);
    return parent ? Value::Obj(parent) : Value();
  }
  if (name == "_global") return Value::Obj(vm.global);
  if (Object* child = vm.ChildByName(current, name)) return Value::Obj(child);
  return vm.GetProperty(current, name, Value::Obj(current));
}

// Walks a target path the way the player does. ':', '.' and '/' all separate names, except
// that once a '/' has been seen a '.' is part of a name; leading ':'s are skipped; "..", "../"
// and "..:" go to the parent; a leading '/' starts at the root.
Object* WalkPath(Vm& vm, Object* start, std::string_view path, PathStart how) {
  Object* current = start;
  bool slash = how.slash;
  bool first = true;
  // For example, "/a/b.c" starts at root and takes child a. After that '/', the '.' is part of the
  // name, so the walk looks for a child named "b.c".
  if (!path.empty() && path[0] == '/') {
    current = vm.root;
    slash = true;
    path.remove_prefix(1);
  }
  while (!path.empty()) {
    // Only ':'s left still ask for one more name, an empty one, which nothing has.
    path.remove_prefix(std::min(path.find_first_not_of(':'), path.size()));
    std::string_view prefix = path.substr(0, 3);
    // The prefix is at most three characters, so ".." matches only when it is all that remains. A
    // name such as "..x" is not a parent step.
    if (prefix == ".." || prefix == "../" || prefix == "..:") {
      if (prefix == "../") slash = true;
      path.remove_prefix(prefix.size());
      current = vm.Parent(current);
      if (!current) return nullptr;
      first = false;
      continue;
    }
    size_t end = 0;
    // A name ends at ':' always, at '.' only before any '/' has been seen, and at '/', which also
    // turns on slash syntax.
    while (end < path.size() && path[end] != ':' && (slash || path[end] != '.')) {
      if (path[end] == '/') {
        slash = true;
        break;
      }
      ++end;
    }
    std::string_view name = path.substr(0, end);
    // The separator is consumed too. At the end of the path nothing more is removed.
    path.remove_prefix(std::min(end + 1, path.size()));
    Value next = first && how.thisObject && IsName(vm, name, "this") ? Value::Obj(how.thisObject)
                                                                     : PathStep(vm, current, name);
    // A step that reaches anything other than an object ends the walk with null.
    if (!next.IsObject()) return nullptr;
    current = next.object;
    first = false;
  }
  return current;
}

// Runs the walk from each scope in turn, innermost first, until one accepts what it finds.
template <typename Accept>
bool WalkFromScopes(Vm& vm, Scope* scope, Object* target, std::string_view path, PathStart how,
                    Accept accept) {
  if (!scope) {
    // With no scope chain, the walk starts from the target, or from root when there is no target.
    Object* object = WalkPath(vm, target ? target : vm.root, path, how);
    return object && accept(object);
  }
  for (Scope* s = scope; s; s = s->parent) {
    // Each scope object is tried as the start, innermost first, until the accept function returns
    // true.
    Object* object = WalkPath(vm, s->object, path, how);
    if (object && accept(object)) return true;
  }
  return false;
}

}  // namespace

Object* Vm::ResolveTargetPath(Object* base, std::string_view path) {
  return WalkPath(*this, base ? base : root, path, {});
}

// "path:name" and "path.name" name a variable of the object the path gives, tried from each
// scope; a path with a '/' but neither ':' nor '.' names a clip from the target; anything else
// is a plain name.
Value Vm::GetVariable(Scope* scope, Object* target, const PropertyName& fullName,
                      Object* thisObject) {
  // The last ':' or '.' splits the path from the variable. "_root.a:x" walks "_root.a" and reads
  // x. If no scope gives an object that has x, the result is undefined.
  size_t at = fullName.text.find_last_of(":.");
  if (at != std::string_view::npos) {
    PropertyName name = fullName.text.substr(at + 1);
    Value value;
    WalkFromScopes(*this, scope, target, fullName.text.substr(0, at), {thisObject},
                   [&](Object* object) {
                     bool found = false;
                     value = FindProperty(object, name, found, Value::Obj(object));
                     return found;
                   });
    return value;
  }
  // A path with '/' but no ':' or '.' names a clip. If that walk fails, the whole text is looked
  // up as a plain variable below.
  if (fullName.text.find('/') != std::string_view::npos) {
    PathStart how;
    how.slash = true;
    if (Object* clip = WalkPath(*this, target ? target : root, fullName.text, how))
      return Value::Obj(clip);
  }
  // A variable named _global hides the global object; an inherited property does not.
  if (fullName.text == "_global" && version >= 6) {
    for (Scope* s = scope; s; s = s->parent)
      if (Property* own = s->object->FindOwn(fullName, CaseSensitive()); own && !own->getter)
        return own->value;
    return Value::Obj(global);
  }
  for (Scope* s = scope; s; s = s->parent) {
    bool found = false;
    Value value = FindProperty(s->object, fullName, found, Value::Obj(s->object));
    if (found) return value;
  }
  return Value();
}

Value Vm::GetPlainVariable(Scope* scope, const SharedString& name) {
  PropertyName key(name);
  // A variable named _global hides the global object; an inherited property does not.
  if (name.size() == 7 && name == "_global" && version >= 6) {
    for (Scope* s = scope; s; s = s->parent)
      if (Property* own = s->object->FindOwn(key, CaseSensitive()); own && !own->getter)
        return own->value;
    return Value::Obj(global);
  }
  for (Scope* s = scope; s; s = s->parent) {
    bool found = false;
    Value value = FindProperty(s->object, key, found, Value::Obj(s->object));
    if (found) return value;
  }
  return Value();
}

void Vm::SetVariable(Scope* scope, Object* target, const PropertyName& fullName, Value value,
                     Object* thisObject) {
  // A shared name known not to be a path skips the search for separators.
  bool plain = fullName.shared && !fullName.shared->MayBePath();
  size_t at = plain ? std::string_view::npos : fullName.text.find_last_of(":.");
  if (at != std::string_view::npos) {
    PropertyName name = fullName.text.substr(at + 1);
    // The value goes to the first object the path resolves to from any scope. If the path resolves
    // nowhere, nothing is stored.
    WalkFromScopes(*this, scope, target, fullName.text.substr(0, at), {thisObject},
                   [&](Object* object) {
                     PutProperty(object, name, std::move(value));
                     return true;
                   });
    return;
  }
  for (Scope* s = scope; s; s = s->parent) {
    // A plain name is set in the first scope that is a target or global scope, or that already has
    // the property. Failing those, it goes on the target, or on root when there is no target.
    if (s->kind == ScopeKind::Target || s->kind == ScopeKind::Global ||
        HasProperty(s->object, fullName)) {
      PutProperty(s->object, fullName, std::move(value));
      return;
    }
  }
  PutProperty(target ? target : root, fullName, std::move(value));
}

}  // namespace vantrel::player
