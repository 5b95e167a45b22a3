#include "core/player/mouse_targets.h"

#include <algorithm>
#include <vector>

#include "core/player/clip_geometry.h"
#include "core/player/drawing.h"
#include "core/player/text_field.h"
#include "core/player/vm.h"
#include "core/render/hit_test.h"
#include "core/render/library.h"
#include "core/render/outline.h"
#include "core/swf/geometry.h"

namespace vantrel::player {
namespace {

constexpr int kMaxNesting = 64;
constexpr size_t kLeftMouseButton = 1;
constexpr uint32_t kEventPress = 0x0400;
constexpr uint32_t kEventRelease = 0x0800;
constexpr uint32_t kEventReleaseOutside = 0x1000;
constexpr uint32_t kEventRollOver = 0x2000;
constexpr uint32_t kEventRollOut = 0x4000;
constexpr uint32_t kEventDragOver = 0x8000;
constexpr uint32_t kEventDragOut = 0x10000;
constexpr uint32_t kButtonEvents = kEventPress | kEventRelease | kEventReleaseOutside |
                                   kEventRollOver | kEventRollOut | kEventDragOver | kEventDragOut;

// One transition: the button condition, the clip event and the handler's name.
struct Transition {
  uint32_t condition;
  uint32_t event;
  const char* method;
};

constexpr Transition kRollOver{kButtonRollOver, kEventRollOver, "onRollOver"};
constexpr Transition kRollOut{kButtonRollOut, kEventRollOut, "onRollOut"};
constexpr Transition kPress{kButtonPress, kEventPress, "onPress"};
constexpr Transition kRelease{kButtonRelease, kEventRelease, "onRelease"};
constexpr Transition kReleaseOutside{kButtonReleaseOutside, kEventReleaseOutside,
                                     "onReleaseOutside"};
constexpr Transition kDragOver{kButtonDragOver, kEventDragOver, "onDragOver"};
constexpr Transition kDragOut{kButtonDragOut, kEventDragOut, "onDragOut"};

render::CharacterLibrary& Shapes(Vm& vm) {
  if (!vm.shapes) vm.shapes = std::make_shared<render::CharacterLibrary>(vm.movie);
  return *vm.shapes;
}

bool Live(const Object* clip) {
  return clip && clip->clip && !clip->clip->removed;
}

bool InShape(const std::shared_ptr<const render::Shape>& shape, const render::Point& p) {
  return shape && render::ShapeContains(*shape, p);
}

// A shape, morph or static text of the movie, at a point in its own space.
bool CharacterHits(Vm& vm, int id, int ratio, const render::Point& p) {
  render::CharacterLibrary& shapes = Shapes(vm);
  if (auto text = shapes.TextOf(id)) return Contains(text->bounds, p.x, p.y);
  return InShape(shapes.IsMorph(id) ? shapes.MorphOf(id, ratio) : shapes.ShapeOf(id), p);
}

bool ButtonHits(Vm& vm, int id, const render::Point& p) {
  auto parts = Shapes(vm).ButtonOf(id, kButtonHit);
  if (!parts) return false;
  for (const render::ButtonPart& part : *parts) {
    Matrix inverse;
    if (!Invert(part.matrix, inverse)) continue;
    if (CharacterHits(vm, part.characterId, 0, render::Transform(inverse, p))) return true;
  }
  return false;
}

bool ContentHits(Vm& vm, ClipState& state, const render::Point& p) {
  if (state.drawing && InShape(state.drawing->Snapshot(), p)) return true;
  if (state.picture && InShape(state.picture, p)) return true;
  if (state.textField) return Contains(state.textField->bounds, p.x, p.y);
  if (state.character == CharacterKind::Button) return ButtonHits(vm, state.characterId, p);
  if (state.character == CharacterKind::Shape || state.character == CharacterKind::Text)
    return CharacterHits(vm, state.characterId, state.ratio, p);
  return false;
}

// The point in the parent's space.
bool HitsIn(Vm& vm, Object* clip, const render::Point& parentPoint, int nesting) {
  ClipState& state = *clip->clip;
  if (state.removed || !state.visible || state.clipLayer || nesting > kMaxNesting) return false;
  Matrix inverse;
  if (!Invert(state.matrix, inverse)) return false;
  render::Point p = render::Transform(inverse, parentPoint);
  if (ContentHits(vm, state, p)) return true;
  for (const auto& [depth, child] : state.children)
    if (HitsIn(vm, child, p, nesting + 1)) return true;
  return false;
}

bool Enabled(Vm& vm, Object* clip) {
  Value enabled = vm.GetProperty(clip, "enabled", Value::Obj(clip));
  return enabled.IsUndefined() || vm.ToBoolean(enabled);
}

bool HasMouseHandler(Vm& vm, Object* clip) {
  for (const ClipEventCode& handler : clip->clip->clipEvents)
    if (handler.events & kButtonEvents) return true;
  for (const char* method : {kPress.method, kRelease.method, kReleaseOutside.method,
                             kRollOver.method, kRollOut.method, kDragOver.method, kDragOut.method})
    if (vm.GetProperty(clip, method, Value::Obj(clip)).IsObject()) return true;
  return false;
}

bool IsMouseTarget(Vm& vm, Object* clip) {
  ClipState& state = *clip->clip;
  bool button = state.character == CharacterKind::Button;
  if (!button && !(state.timeline && HasMouseHandler(vm, clip))) return false;
  return Enabled(vm, clip);
}

// Children from the top down; the point in the clip's parent's space.
Object* TargetIn(Vm& vm, Object* clip, const render::Point& parentPoint, int nesting) {
  ClipState& state = *clip->clip;
  if (state.removed || !state.visible || state.clipLayer || nesting > kMaxNesting) return nullptr;
  Matrix inverse;
  if (!Invert(state.matrix, inverse)) return nullptr;
  render::Point p = render::Transform(inverse, parentPoint);
  for (auto it = state.children.rbegin(); it != state.children.rend(); ++it) {
    Object* child = it->second;
    if (!child->clip || child->clip->removed) continue;
    if (IsMouseTarget(vm, child)) {
      if (HitsIn(vm, child, p, nesting + 1)) return child;
      continue;
    }
    if (Object* found = TargetIn(vm, child, p, nesting + 1)) return found;
  }
  return nullptr;
}

void Run(Vm& vm, Object* target, const Transition& transition) {
  if (!Live(target)) return;
  ClipState& state = *target->clip;
  if (state.character == CharacterKind::Button) {
    auto button = vm.movie->buttons.find(state.characterId);
    if (button != vm.movie->buttons.end() && state.parent)
      for (const ButtonAction& action : button->second.actions)
        if (action.conditions & transition.condition)
          vm.queue.push_back({state.parent, action.code});
  } else {
    vm.QueueEvent(target, transition.event);
  }
  vm.queue.push_back({target, nullptr, transition.method});
}

void ShowState(Object* clip, const InputState& input) {
  if (!Live(clip)) return;
  bool over = input.mouseOver == clip;
  bool pressed = input.mousePressed == clip;
  clip->clip->buttonState = over && pressed               ? kButtonDown
                            : over && !input.mousePressed ? kButtonOver
                                                          : kButtonUp;
}

// A press that began outside every target leaves them idle until it ends.
void Move(Vm& vm, Object* target, bool held) {
  InputState& input = vm.input;
  Object* pressed = input.mousePressed;
  if (!pressed && held) target = nullptr;
  Object* was = input.mouseOver;
  input.mouseOver = target;
  if (!pressed) {
    if (target == was) return;
    Run(vm, was, kRollOut);
    Run(vm, target, kRollOver);
    return;
  }
  bool inside = target == pressed, wasInside = was == pressed;
  if (inside != wasInside) Run(vm, pressed, inside ? kDragOver : kDragOut);
}

void Release(Vm& vm) {
  InputState& input = vm.input;
  Object* pressed = input.mousePressed;
  input.mousePressed = nullptr;
  if (!pressed) return;
  if (input.mouseOver == pressed) {
    Run(vm, pressed, kRelease);
    return;
  }
  Run(vm, pressed, kReleaseOutside);
  Run(vm, input.mouseOver, kRollOver);
}

bool HandCursor(Vm& vm) {
  const InputState& input = vm.input;
  Object* over = input.mouseOver;
  if (!Live(over) || (input.mousePressed && input.mousePressed != over)) return false;
  Value use = vm.GetProperty(over, "useHandCursor", Value::Obj(over));
  return use.IsUndefined() || vm.ToBoolean(use);
}

void CollectTargets(Vm& vm, Object* clip, std::vector<Object*>& out, int nesting) {
  for (const auto& [depth, child] : clip->clip->children) {
    ClipState& state = *child->clip;
    if (state.removed || !state.visible || state.clipLayer || nesting > kMaxNesting) continue;
    if (IsMouseTarget(vm, child))
      out.push_back(child);
    else if (state.timeline)
      CollectTargets(vm, child, out, nesting + 1);
  }
}

Rect StageBoundsOf(Vm& vm, const Object* clip) {
  return TransformRect(ClipBounds(*vm.movie, clip), ClipToStage(clip));
}

void MoveFocus(Vm& vm, bool backward) {
  std::vector<Object*> targets;
  if (Live(vm.root)) CollectTargets(vm, vm.root, targets, 0);
  if (targets.empty()) return;
  std::vector<std::pair<Rect, Object*>> placed;
  for (Object* target : targets) placed.push_back({StageBoundsOf(vm, target), target});
  std::stable_sort(placed.begin(), placed.end(), [](const auto& a, const auto& b) {
    if (a.first.yMin != b.first.yMin) return a.first.yMin < b.first.yMin;
    return a.first.xMin < b.first.xMin;
  });
  size_t count = placed.size(), next = backward ? count - 1 : 0;
  for (size_t i = 0; i < count; ++i)
    if (placed[i].second == vm.input.focus) next = (backward ? i + count - 1 : i + 1) % count;
  vm.input.focus = placed[next].second;
}

}  // namespace

void TrackFocusKeys(Vm& vm, int keyCode) {
  constexpr int kTab = 9, kEnter = 13, kSpace = 32;
  constexpr size_t kShift = 16;
  InputState& input = vm.input;
  if (!Live(input.focus)) input.focus = nullptr;
  if (keyCode == kTab) MoveFocus(vm, input.down[kShift]);
  if ((keyCode == kEnter || keyCode == kSpace) && input.focus) {
    Run(vm, input.focus, kPress);
    Run(vm, input.focus, kRelease);
  }
}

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
  if (pressCode > 0 && Live(vm.root)) QueueKeyPressIn(vm, vm.root, pressCode, 0);
}

Rect FocusBounds(Vm& vm) {
  if (!Live(vm.input.focus)) return {};
  return StageBoundsOf(vm, vm.input.focus);
}

bool ClipHitsPoint(Vm& vm, Object* clip, double x, double y) {
  if (!Live(clip)) return false;
  Matrix inverse;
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
  Object* before[] = {input.mouseOver, input.mousePressed};
  // The button goes down over what the mouse is over already.
  bool held = event == MouseEvent::Move && input.down[kLeftMouseButton];
  Move(vm, MouseTargetAt(vm, input.mouseX, input.mouseY), held);
  if (event == MouseEvent::Down && input.mouseOver && !input.mousePressed) {
    input.mousePressed = input.mouseOver;
    Run(vm, input.mousePressed, kPress);
  }
  if (event == MouseEvent::Up) Release(vm);
  for (Object* clip : before) ShowState(clip, input);
  ShowState(input.mouseOver, input);
  ShowState(input.mousePressed, input);
  input.handCursor = HandCursor(vm);
}

}  // namespace vantrel::player
