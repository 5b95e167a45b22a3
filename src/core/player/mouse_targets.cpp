/*
 * Works out which clip takes the mouse or a drop at a stage point, turns mouse and key input into
 * button transitions, and keeps the Tab focus order. Hit tests walk the display tree down from the
 * root, inverting each clip's matrix to carry the point into its own space, and stop below a
 * nesting depth of 64. TrackMouseTargets runs once per mouse event: it drops stale clips from the
 * input state, moves the over target, starts or ends a press, then refreshes button looks and the
 * hand cursor. Handlers and button actions are queued on the Vm rather than run here; only button
 * sounds start at once.
 */
#include "core/player/mouse_targets.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "core/player/clip_geometry.h"
#include "core/player/drawing.h"
#include "core/player/text_field.h"
#include "core/player/text_input.h"
#include "core/player/vm.h"
#include "core/render/hit_test.h"
#include "core/render/library.h"
#include "core/render/outline.h"
#include "core/swf/geometry.h"

namespace vantrel::player {
namespace {

// Depth cap for every recursive walk here; a deeper clip counts as a miss and is left out.
constexpr int kMaxNesting = 64;
// Index into input.down for the left mouse button.
constexpr size_t kLeftMouseButton = 1;
constexpr uint32_t kEventPress = 0x0400;
constexpr uint32_t kEventRelease = 0x0800;
constexpr uint32_t kEventReleaseOutside = 0x1000;
constexpr uint32_t kEventRollOver = 0x2000;
constexpr uint32_t kEventRollOut = 0x4000;
constexpr uint32_t kEventDragOver = 0x8000;
constexpr uint32_t kEventDragOut = 0x10000;
// A clip event handler whose mask shares any of these bits makes the clip a mouse target.
constexpr uint32_t kButtonEvents = kEventPress | kEventRelease | kEventReleaseOutside |
                                   kEventRollOver | kEventRollOut | kEventDragOver | kEventDragOut;

// One transition: the button condition, the clip event, the handler's name and the button's
// sound for it, if it has one.
struct Transition {
  uint32_t condition;
  uint32_t event;
  const char* method;
  // Member pointer into ButtonSounds; it is left null for release-outside and the two drag
  // transitions, so those play no sound.
  SoundStart ButtonSounds::*sound = nullptr;
};

constexpr Transition kRollOver{kButtonRollOver, kEventRollOver, "onRollOver",
                               &ButtonSounds::rollOver};
constexpr Transition kRollOut{kButtonRollOut, kEventRollOut, "onRollOut", &ButtonSounds::rollOut};
constexpr Transition kPress{kButtonPress, kEventPress, "onPress", &ButtonSounds::press};
constexpr Transition kRelease{kButtonRelease, kEventRelease, "onRelease", &ButtonSounds::release};
constexpr Transition kReleaseOutside{kButtonReleaseOutside, kEventReleaseOutside,
                                     "onReleaseOutside"};
constexpr Transition kDragOver{kButtonDragOver, kEventDragOver, "onDragOver"};
constexpr Transition kDragOut{kButtonDragOut, kEventDragOut, "onDragOut"};

render::CharacterLibrary& Shapes(Vm& vm) { return vm.Shapes(); }

// A clip removed from the stage fails this, so stale pointers held in the input state can be told
// apart and dropped.
bool Live(const Object* clip) {
  return clip && clip->clip && !clip->clip->removed;
}

bool InShape(const std::shared_ptr<const render::Shape>& shape, const render::Point& p) {
  return shape && render::ShapeContains(*shape, p);
}

// A shape, morph or static text of the movie, at a point in its own space.
bool CharacterHits(Vm& vm, int id, int ratio, const render::Point& p) {
  render::CharacterLibrary& shapes = Shapes(vm);
  // Static text is hit anywhere inside its bounding rectangle, not just on its glyphs.
  if (auto text = shapes.TextOf(id)) return Contains(text->bounds, p.x, p.y);
  // A morph is tested at the shape it has at the given ratio; button parts always pass 0.
  return InShape(shapes.IsMorph(id) ? shapes.MorphOf(id, ratio) : shapes.ShapeOf(id), p);
}

bool ButtonHits(Vm& vm, int id, const render::Point& p) {
  // Only the parts of the button's hit state count, whatever the button shows.
  auto parts = Shapes(vm).ButtonOf(id, kButtonHit);
  if (!parts) return false;
  for (const render::ButtonPart& part : *parts) {
    Matrix inverse;
    // A part whose matrix has no inverse (for example, scaled to zero) cannot be hit and is
    // skipped.
    if (!Invert(part.matrix, inverse)) continue;
    if (CharacterHits(vm, part.characterId, 0, render::Transform(inverse, p))) return true;
  }
  return false;
}

// Checks run in order. A clip with a text field is decided by the field's bounds alone, even when
// they miss.
bool ContentHits(Vm& vm, ClipState& state, const render::Point& p) {
  if (state.drawing && InShape(state.drawing->Snapshot(), p)) return true;
  if (state.picture && InShape(state.picture, p)) return true;
  if (state.textField) return Contains(state.textField->bounds, p.x, p.y);
  if (state.character == CharacterKind::Button) return ButtonHits(vm, state.characterId, p);
  if (state.character == CharacterKind::Shape || state.character == CharacterKind::Text)
    return CharacterHits(vm, state.characterId, state.ratio, p);
  return false;
}

// Declared ahead because HitsEvenHidden and HitsIn call each other.
bool HitsIn(Vm& vm, Object* clip, const render::Point& parentPoint, int nesting);

// The clip's content or its children's, whether the clip shows or not.
bool HitsEvenHidden(Vm& vm, Object* clip, const render::Point& parentPoint, int nesting) {
  ClipState& state = *clip->clip;
  // Mask layers never take the mouse.
  if (state.removed || state.clipLayer || nesting > kMaxNesting) return false;
  Matrix inverse;
  if (!Invert(state.matrix, inverse)) return false;
  render::Point p = render::Transform(inverse, parentPoint);
  if (ContentHits(vm, state, p)) return true;
  // Each child gets the point in this clip's space and applies its own inverse matrix in turn.
  for (const auto& [depth, child] : state.children)
    if (HitsIn(vm, child, p, nesting + 1)) return true;
  return false;
}

// The point in the parent's space.
bool HitsIn(Vm& vm, Object* clip, const render::Point& parentPoint, int nesting) {
  // Visibility is checked only here, so HitsEvenHidden can test hit areas that are not shown.
  return clip->clip->visible && HitsEvenHidden(vm, clip, parentPoint, nesting);
}

// An undefined property gives no value, so callers can choose their own default; any other value
// goes through ToBoolean, so 0 gives false.
std::optional<bool> Flag(Vm& vm, Object* clip, const char* name) {
  Value value = vm.GetProperty(clip, name, Value::Obj(clip));
  if (value.IsUndefined()) return std::nullopt;
  return vm.ToBoolean(value);
}

// A clip's hitArea: another clip whose shapes take the mouse for it, shown or not.
Object* HitAreaOf(Vm& vm, Object* clip) {
  // Buttons use their hit state, so a hitArea property on one is ignored.
  if (clip->clip->character == CharacterKind::Button) return nullptr;
  Value area = vm.GetProperty(clip, "hitArea", Value::Obj(clip));
  // A removed hit area, or one that points back at the clip, is ignored, and the clip's own
  // content is tested instead.
  return area.IsObject() && Live(area.object) && area.object != clip ? area.object : nullptr;
}

// The point in the target's parent's space.
bool TargetHits(Vm& vm, Object* target, const render::Point& parentPoint, int nesting) {
  Object* area = HitAreaOf(vm, target);
  if (!area) return HitsIn(vm, target, parentPoint, nesting);
  // The target must still be visible, even though its hit area need not be.
  if (!target->clip->visible) return false;
  // The target and its hit area may have different parents, so the point goes out to stage space
  // and then into the area's parent's space.
  render::Point stage = render::Transform(ClipToStage(target->clip->parent), parentPoint);
  Matrix inverse;
  if (!Invert(ClipToStage(area->clip->parent), inverse)) return false;
  return HitsEvenHidden(vm, area, render::Transform(inverse, stage), 0);
}

bool Enabled(Vm& vm, Object* clip) {
  return Flag(vm, clip, "enabled").value_or(true);
}

// A button of a menu takes the release of a press that began on another one.
bool TracksAsMenu(Vm& vm, Object* clip) {
  if (!Live(clip)) return false;
  // A set trackAsMenu property overrides the button definition's flag, and it also lets clips with
  // timelines act as menu items.
  if (auto flag = Flag(vm, clip, "trackAsMenu")) return *flag;
  if (clip->clip->character != CharacterKind::Button) return false;
  auto button = vm.movie->buttons.find(clip->clip->characterId);
  return button != vm.movie->buttons.end() && button->second.trackAsMenu;
}

bool HasMouseHandler(Vm& vm, Object* clip) {
  for (const ClipEventCode& handler : clip->clip->clipEvents)
    if (handler.events & kButtonEvents) return true;
  // Any of the seven handler names holding an object makes the clip a target.
  for (const char* method : {kPress.method, kRelease.method, kReleaseOutside.method,
                             kRollOver.method, kRollOut.method, kDragOver.method, kDragOut.method})
    if (vm.GetProperty(clip, method, Value::Obj(clip)).IsObject()) return true;
  return false;
}

bool IsMouseTarget(Vm& vm, Object* clip) {
  ClipState& state = *clip->clip;
  bool button = state.character == CharacterKind::Button;
  // Besides buttons, only clips with a timeline and a mouse handler qualify; a disabled one is
  // skipped like any other miss.
  if (!button && !(state.timeline && HasMouseHandler(vm, clip))) return false;
  return Enabled(vm, clip);
}

// Children from the top down; the point in the clip's parent's space.
Object* TargetIn(Vm& vm, Object* clip, const render::Point& parentPoint, int nesting) {
  ClipState& state = *clip->clip;
  // An invisible clip hides its whole subtree from the mouse.
  if (state.removed || !state.visible || state.clipLayer || nesting > kMaxNesting) return nullptr;
  Matrix inverse;
  if (!Invert(state.matrix, inverse)) return nullptr;
  render::Point p = render::Transform(inverse, parentPoint);
  for (auto it = state.children.rbegin(); it != state.children.rend(); ++it) {
    Object* child = it->second;
    if (!child->clip || child->clip->removed) continue;
    if (child->clip->character == CharacterKind::Button) {
      // The shape test before the property look-up: most buttons are not under the mouse.
      if (HitsIn(vm, child, p, nesting + 1) && Enabled(vm, child)) return child;
      continue;
    }
    // A clip with mouse handlers takes every hit in its subtree, so children under it never become
    // targets of their own.
    if (IsMouseTarget(vm, child)) {
      if (TargetHits(vm, child, p, nesting + 1)) return child;
      continue;
    }
    // A plain clip lets the search pass through to its children.
    if (Object* found = TargetIn(vm, child, p, nesting + 1)) return found;
  }
  return nullptr;
}

void PlayButtonSound(Vm& vm, Object* button, const Transition& transition) {
  auto sounds = vm.movie->buttonSounds.find(button->clip->characterId);
  // Nothing plays when the transition has no sound, the button has no sounds entry, or the sound
  // id is 0.
  if (!transition.sound || sounds == vm.movie->buttonSounds.end()) return;
  const SoundStart& start = sounds->second.*transition.sound;
  if (start.soundId != 0) vm.sounds.Start(start.soundId, start.info, button, nullptr);
}

// A button plays its sound now, then queues its matching actions to run on its parent; other clips
// get the clip event. Either way, the named handler on the target is queued last.
void Run(Vm& vm, Object* target, const Transition& transition) {
  if (!Live(target)) return;
  ClipState& state = *target->clip;
  if (state.character == CharacterKind::Button) {
    PlayButtonSound(vm, target, transition);
    auto button = vm.movie->buttons.find(state.characterId);
    // A button with no parent queues no actions, but its named handler still goes on the queue.
    if (button != vm.movie->buttons.end() && state.parent)
      for (const ButtonAction& action : button->second.actions)
        if (action.conditions & transition.condition)
          vm.queue.push_back({state.parent, action.code});
  } else {
    vm.QueueEvent(target, transition.event);
  }
  vm.queue.push_back({target, nullptr, transition.method});
}

// For example, over and pressed both being this clip gives down. Being over it while another clip
// is pressed gives up, unless this clip tracks as a menu. Being over it with nothing pressed gives
// over.
void ShowState(Vm& vm, Object* clip) {
  if (!Live(clip)) return;
  const InputState& input = vm.input;
  bool over = input.mouseOver == clip;
  bool pressed = input.mousePressed == clip || (input.mousePressed && TracksAsMenu(vm, clip));
  clip->clip->buttonState = over && pressed               ? kButtonDown
                            : over && !input.mousePressed ? kButtonOver
                                                          : kButtonUp;
}

// A press that began outside every target leaves them idle until it ends.
void Move(Vm& vm, Object* target, bool held) {
  InputState& input = vm.input;
  Object* pressed = input.mousePressed;
  // Moving with the button held and nothing pressed means the press began off every target, so no
  // clip is over.
  if (!pressed && held) target = nullptr;
  Object* was = input.mouseOver;
  input.mouseOver = target;
  if (!pressed) {
    if (target == was) return;
    // Run ignores null and dead clips, so moving from or to empty stage gives only one of the two
    // events.
    Run(vm, was, kRollOut);
    Run(vm, target, kRollOver);
    return;
  }
  // While a press is held, only the pressed clip hears about moves, as drag over or drag out;
  // mouseOver is still updated for the release.
  bool inside = target == pressed, wasInside = was == pressed;
  if (inside != wasInside) Run(vm, pressed, inside ? kDragOver : kDragOut);
}

void Release(Vm& vm) {
  InputState& input = vm.input;
  Object* pressed = input.mousePressed;
  // The press is cleared before the handlers are queued, so nothing after this point still sees it
  // held.
  input.mousePressed = nullptr;
  if (!pressed) return;
  if (input.mouseOver == pressed) {
    Run(vm, pressed, kRelease);
    return;
  }
  Run(vm, pressed, kReleaseOutside);
  // A menu item under the mouse takes the release. Otherwise the clip under the mouse gets the
  // roll-over it missed during the drag; with nothing under the mouse, Run does nothing.
  if (TracksAsMenu(vm, input.mouseOver)) {
    Run(vm, input.mouseOver, kRelease);
    return;
  }
  Run(vm, input.mouseOver, kRollOver);
}

bool HandCursor(Vm& vm) {
  const InputState& input = vm.input;
  Object* over = input.mouseOver;
  // No hand cursor while a press that began on another clip is held; useHandCursor defaults to
  // true.
  if (!Live(over) || (input.mousePressed && input.mousePressed != over)) return false;
  return Flag(vm, over, "useHandCursor").value_or(true);
}

// tabEnabled takes a clip into the order or leaves it out whatever its handlers;
// tabChildren false keeps out what a clip holds.
void CollectTargets(Vm& vm, Object* clip, std::vector<Object*>& out, int nesting) {
  for (const auto& [depth, child] : clip->clip->children) {
    ClipState& state = *child->clip;
    if (state.removed || !state.visible || state.clipLayer || nesting > kMaxNesting) continue;
    const bool field = IsTabField(vm, child);
    // Only clips with timelines, buttons and tab-able text fields are looked at; shapes and other
    // content are passed over.
    if (!state.timeline && state.character != CharacterKind::Button && !field) continue;
    std::optional<bool> tabEnabled = Flag(vm, child, "tabEnabled");
    // With tabEnabled unset, text fields and mouse targets join the order.
    if (tabEnabled.value_or(field || IsMouseTarget(vm, child))) {
      out.push_back(child);
      continue;
    }
    // A clip's children are searched only when the clip itself is not in the order.
    if (state.timeline && Flag(vm, child, "tabChildren").value_or(true))
      CollectTargets(vm, child, out, nesting + 1);
  }
}

Rect StageBoundsOf(Vm& vm, const Object* clip) {
  // Stage-space bounds: the clip's own bounds carried through its full transform to the stage.
  return TransformRect(ClipBounds(*vm.movie, clip), ClipToStage(clip));
}

// Where one stands in the Tab order: by tabIndex, or by its place on the stage.
struct TabPlace {
  double index;
  double top, left;
  Object* target;
};

// Once any of them has a tabIndex, only those with one take part, in its order; else the
// order is that of reading: top to bottom, then left to right.
std::vector<Object*> TabOrder(Vm& vm) {
  std::vector<Object*> targets;
  if (Live(vm.root)) CollectTargets(vm, vm.root, targets, 0);
  std::vector<TabPlace> places;
  bool indexed = false;
  for (Object* target : targets) {
    Value index = vm.GetProperty(target, "tabIndex", Value::Obj(target));
    // The first target with a tabIndex throws away every place gathered so far; after that,
    // targets without one are skipped.
    if (!index.IsUndefined() && !indexed) {
      indexed = true;
      places.clear();
    }
    if (indexed && index.IsUndefined()) continue;
    Rect bounds = StageBoundsOf(vm, target);
    // Without indexes every index is 0, so the sort falls through to top, then left.
    places.push_back({indexed ? vm.ToNumber(index) : 0, bounds.yMin, bounds.xMin, target});
  }
  // The stable sort keeps collection order for ties; for example, two targets both at tabIndex 1
  // stay in the order they were collected.
  std::stable_sort(places.begin(), places.end(), [](const TabPlace& a, const TabPlace& b) {
    if (a.index != b.index) return a.index < b.index;
    if (a.top != b.top) return a.top < b.top;
    return a.left < b.left;
  });
  std::vector<Object*> order;
  for (const TabPlace& place : places) order.push_back(place.target);
  return order;
}

void MoveFocus(Vm& vm, bool backward) {
  std::vector<Object*> order = TabOrder(vm);
  if (order.empty()) return;
  // If the focus is not in the order, forward starts at the first entry and backward at the last.
  size_t count = order.size(), next = backward ? count - 1 : 0;
  for (size_t i = 0; i < count; ++i)
    if (order[i] == vm.input.focus) next = (backward ? i + count - 1 : i + 1) % count;
  ChangeFocus(vm, order[next]);
}

bool ShowsFocusRect(Vm& vm, const Object* clip) {
  const ClipState& state = *clip->clip;
  // The clip's own focusRect, once set, wins over the global setting.
  return state.focusRectSet ? state.focusRect : vm.input.focusRect;
}

// The innermost clip with a timeline whose content lies under the point (in the clip's
// parent's space); the dragged clip and what it holds are left out.
Object* DropTargetIn(Vm& vm, Object* clip, const render::Point& parentPoint, const Object* dragged,
                     int nesting) {
  ClipState& state = *clip->clip;
  if (clip == dragged || state.removed || !state.visible || state.clipLayer ||
      nesting > kMaxNesting)
    return nullptr;
  Matrix inverse;
  if (!Invert(state.matrix, inverse)) return nullptr;
  render::Point p = render::Transform(inverse, parentPoint);
  // Children are searched first, top down, so the innermost hit wins over its parent's content.
  for (auto it = state.children.rbegin(); it != state.children.rend(); ++it)
    if (Object* found = DropTargetIn(vm, it->second, p, dragged, nesting + 1)) return found;
  if (!ContentHits(vm, state, p)) return nullptr;
  // A hit on content without a timeline, such as a shape, reports the clip that holds it.
  return state.timeline ? clip : state.parent;
}

}  // namespace

void TrackFocusKeys(Vm& vm, int keyCode) {
  constexpr int kTab = 9, kEnter = 13, kSpace = 32;
  constexpr size_t kShift = 16;
  InputState& input = vm.input;
  // A focused clip that has been removed loses the focus before any key is handled.
  if (!Live(input.focus)) input.focus = nullptr;
  // Shift held (key 16) moves the focus backward.
  if (keyCode == kTab) MoveFocus(vm, input.down[kShift]);
  // Enter or Space on a focused clip that is not a text field acts as a full click: press, then
  // release.
  if ((keyCode == kEnter || keyCode == kSpace) && input.focus && !TextFieldOf(input.focus)) {
    Run(vm, input.focus, kPress);
    Run(vm, input.focus, kRelease);
  }
}

// Buttons inside nested timelines are queued before the button at this level, and each action is
// queued on the clip that holds the button.
static void QueueKeyPressIn(Vm& vm, Object* clip, int pressCode, int nesting) {
  for (const auto& [depth, child] : clip->clip->children) {
    ClipState& state = *child->clip;
    if (state.removed || nesting > kMaxNesting) continue;
    if (state.timeline) QueueKeyPressIn(vm, child, pressCode, nesting + 1);
    if (state.character != CharacterKind::Button) continue;
    auto button = vm.movie->buttons.find(state.characterId);
    if (button == vm.movie->buttons.end()) continue;
    for (const ButtonAction& action : button->second.actions)
      if (action.keyCode == pressCode) vm.queue.push_back({clip, action.code});
  }
}

void QueueButtonKeyPress(Vm& vm, int pressCode) {
  // A press code of 0 or less queues nothing.
  if (pressCode > 0 && Live(vm.root)) QueueKeyPressIn(vm, vm.root, pressCode, 0);
}

// An empty rect means no focus rectangle: there is no live focus, the focus is a text field, or
// the rectangle is turned off.
Rect FocusBounds(Vm& vm) {
  // A text field shows its focus by its caret and selection.
  if (!Live(vm.input.focus) || TextFieldOf(vm.input.focus) || !ShowsFocusRect(vm, vm.input.focus))
    return {};
  return StageBoundsOf(vm, vm.input.focus);
}

void QueueFocusKey(Vm& vm, bool down) {
  Object* focus = vm.input.focus;
  // Only clips with a timeline get onKeyDown and onKeyUp.
  if (Live(focus) && focus->clip->timeline)
    vm.queue.push_back({focus, nullptr, down ? "onKeyDown" : "onKeyUp"});
}

Object* DropTargetAt(Vm& vm, double x, double y, const Object* dragged) {
  if (!Live(vm.root)) return nullptr;
  // The point is in stage space, which is the root's parent space.
  return DropTargetIn(vm, vm.root, {x, y}, dragged, 0);
}

bool ClipHitsPoint(Vm& vm, Object* clip, double x, double y) {
  if (!Live(clip)) return false;
  Matrix inverse;
  // The stage point is carried into the clip's parent's space. The clip's visibility counts here,
  // but its hitArea does not.
  if (!Invert(ClipToStage(clip->clip->parent), inverse)) return false;
  return HitsIn(vm, clip, render::Transform(inverse, {x, y}), 0);
}

Object* MouseTargetAt(Vm& vm, double x, double y) {
  if (!Live(vm.root)) return nullptr;
  return TargetIn(vm, vm.root, {x, y}, 0);
}

void TrackMouseTargets(Vm& vm, MouseEvent event) {
  InputState& input = vm.input;
  if (!Live(input.mouseOver)) input.mouseOver = nullptr;
  if (!Live(input.mousePressed)) input.mousePressed = nullptr;
  // Kept so that clips which stop being over or pressed are reset to the up look.
  Object* before[] = {input.mouseOver, input.mousePressed};
  // The button goes down over what the mouse is over already.
  bool held = event == MouseEvent::Move && input.down[kLeftMouseButton];
  Move(vm, MouseTargetAt(vm, input.mouseX, input.mouseY), held);
  // A press starts only when nothing is already pressed, and it lands on whatever Move has just
  // made the over target.
  if (event == MouseEvent::Down && input.mouseOver && !input.mousePressed) {
    input.mousePressed = input.mouseOver;
    Run(vm, input.mousePressed, kPress);
  }
  // Runs after Move, so the release sees the current over target.
  if (event == MouseEvent::Up) Release(vm);
  for (Object* clip : before) ShowState(vm, clip);
  ShowState(vm, input.mouseOver);
  ShowState(vm, input.mousePressed);
  input.handCursor = HandCursor(vm);
}

}  // namespace vantrel::player
