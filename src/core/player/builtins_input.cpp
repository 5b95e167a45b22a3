/*
 * Turns host key, mouse, wheel and resize notices into queued clip events, handler code and
 * broadcastMessage calls, and installs the Key and Mouse globals that scripts read input state
 * through. QueueKeyEvent and QueueMouseEvent first update vm.input (down and toggled flags, the
 * last code and character, the left button), then walk the clip tree with ForEachClip. Handlers
 * therefore see the new state when they later run. Nothing runs at once: every event and call goes
 * onto vm.queue. Broadcast skips a null source, so listeners on Key and Mouse are reached only
 * after InstallInputBuiltins has stored those objects.
 */
#include <cmath>
#include <string>

#include "core/player/dragging.h"
#include "core/player/mouse_targets.h"
#include "core/player/text_input.h"
#include "core/player/vm.h"

namespace vantrel::player {
namespace {

constexpr int kLeftButton = 1;  // Key.isDown(1) tells whether the left mouse button is down

struct KeyConstant {
  const char* name;
  int code;
};

// Defined on Key as read-only, undeletable constants, so Key.LEFT is always 37.
constexpr KeyConstant kKeyConstants[] = {
    {"BACKSPACE", 8}, {"CAPSLOCK", 20}, {"CONTROL", 17}, {"DELETEKEY", 46}, {"DOWN", 40},
    {"END", 35},      {"ENTER", 13},    {"ESCAPE", 27},  {"HOME", 36},      {"INSERT", 45},
    {"LEFT", 37},     {"PGDN", 34},     {"PGUP", 33},    {"RIGHT", 39},     {"SHIFT", 16},
    {"SPACE", 32},    {"TAB", 9},       {"UP", 38}};

// The codes on(keyPress "<Left>") and its kin are stored with; other keys by their character.
struct KeyPressCode {
  int keyCode;
  int pressCode;
};

// Pairs a key code with its keyPress code, for example Left (37) with 1 and Enter (13) with 13.
constexpr KeyPressCode kKeyPressCodes[] = {{37, 1},  {39, 2},  {36, 3},  {35, 4},  {45, 5},
                                           {46, 6},  {8, 8},   {13, 13}, {38, 14}, {40, 15},
                                           {33, 16}, {34, 17}, {9, 18},  {27, 19}};

// Table keys win; otherwise a printable character is its own code, so key 65 with ascii 97 gives
// 97, and Shift (16, ascii 0) gives 0, which means no keyPress handler can match.
int PressCodeOf(int keyCode, int ascii) {
  for (const KeyPressCode& entry : kKeyPressCodes)
    if (entry.keyCode == keyCode) return entry.pressCode;
  return ascii >= 32 ? ascii : 0;
}

// The message name goes first, then any extra arguments, as broadcastMessage expects.
void Broadcast(Vm& vm, Object* source, const char* message, std::vector<Value> extra = {}) {
  if (!source) return;
  std::vector<Value> args{Value::Str(message)};
  args.insert(args.end(), extra.begin(), extra.end());
  vm.queue.push_back({source, nullptr, "broadcastMessage", std::move(args)});
}

// Children before their parent, the highest depth first: the order frames run in.
template <typename Fn>
void ForEachClip(Object* clip, Fn&& fn) {
  if (!clip->clip || clip->clip->removed) return;
  // The children are copied first, so the walk does not iterate the child map while fn runs.
  std::vector<Object*> children;
  for (auto it = clip->clip->children.rbegin(); it != clip->clip->children.rend(); ++it)
    children.push_back(it->second);
  for (Object* child : children)
    if (child->clip->timeline) ForEachClip(child, fn);
  fn(clip);
}

// A null method queues only the clip event.
void QueueClipEvents(Vm& vm, uint32_t event, const char* method) {
  ForEachClip(vm.root, [&](Object* clip) {
    vm.QueueEvent(clip, event);
    if (method) vm.queue.push_back({clip, nullptr, method});
  });
}

int KeyArg(Vm& vm, std::span<const Value> args) {
  return ToInt32(vm.ToNumber(Arg(args, 0)));
}

// Codes outside 0..255 read as false instead of indexing past the array.
bool KeyFlag(const std::array<bool, 256>& flags, int code) {
  return code >= 0 && code < 256 && flags[static_cast<size_t>(code)];
}

Value IsDown(Vm& vm, Value, std::span<const Value> args) {
  return Value::Bool(KeyFlag(vm.input.down, KeyArg(vm, args)));
}

Value IsToggled(Vm& vm, Value, std::span<const Value> args) {
  return Value::Bool(KeyFlag(vm.input.toggled, KeyArg(vm, args)));
}

Value GetCode(Vm& vm, Value, std::span<const Value>) {
  return Value::Num(vm.input.lastCode);
}

Value GetAscii(Vm& vm, Value, std::span<const Value>) {
  return Value::Num(vm.input.lastAscii);
}

// Both answer whether the cursor was visible before the call: 1 or 0.
Value ShowCursor(Vm& vm, bool visible) {
  bool before = vm.input.cursorVisible;
  vm.input.cursorVisible = visible;
  // The host hears only of real changes, not repeated show or hide calls.
  if (before != visible) vm.host.OnCursorVisibility(visible);
  return Value::Num(before ? 1 : 0);
}

Value MouseShow(Vm& vm, Value, std::span<const Value>) {
  return ShowCursor(vm, true);
}

Value MouseHide(Vm& vm, Value, std::span<const Value>) {
  return ShowCursor(vm, false);
}

struct Method {
  const char* name;
  NativeFn fn;
};

Object* NewGlobalObject(Vm& vm, const char* name, std::initializer_list<Method> methods) {
  Object* object = vm.NewObject();
  MakeBroadcaster(vm, object);
  for (const Method& m : methods) DefineMethod(vm, object, m.name, m.fn);
  vm.global->Define(name, Value::Obj(object), kDontEnum);
  return object;
}

}  // namespace

// Pushes each non-null object input holds, so the collector keeps them while input state refers to
// them.
void InputState::Trace(std::vector<GcCell*>& work) const {
  for (Object* object : {keyObject, mouseObject, stageObject, mouseOver, mousePressed, focus,
                         drag.clip, selectionObject, selecting})
    if (object) work.push_back(object);
}

void QueueKeyEvent(Vm& vm, bool down, int keyCode, int ascii) {
  // Out-of-range codes change no state and queue nothing.
  if (keyCode < 0 || keyCode > 255) return;
  InputState& input = vm.input;
  auto code = static_cast<size_t>(keyCode);
  // A lock key changes its state as it goes down, not while it repeats.
  if (down && !input.down[code]) input.toggled[code] = !input.toggled[code];
  input.down[code] = down;
  input.lastCode = keyCode;
  input.lastAscii = ascii;
  // The focused text field takes its keys before the clips, listeners and buttons hear them.
  const bool taken = down && FieldTakesKey(vm, keyCode, ascii);
  // Zero when the key goes up or the field took it, so neither clip keyPress handlers nor buttons
  // react.
  const int pressCode = down && !taken ? PressCodeOf(keyCode, ascii) : 0;
  // Every clip still gets keyDown or keyUp, even when a field took the key.
  ForEachClip(vm.root, [&](Object* clip) {
    vm.QueueEvent(clip, down ? kEventKeyDown : kEventKeyUp);
    if (pressCode == 0) return;
    for (const ClipEventCode& handler : clip->clip->clipEvents)
      if ((handler.events & kEventKeyPress) && handler.keyCode == pressCode)
        vm.queue.push_back({clip, handler.code});
  });
  Broadcast(vm, input.keyObject, down ? "onKeyDown" : "onKeyUp");
  QueueFocusKey(vm, down);
  QueueButtonKeyPress(vm, pressCode);
  if (down && !taken) TrackFocusKeys(vm, keyCode);
}

void QueueMouseEvent(Vm& vm, MouseEvent event) {
  switch (event) {
    case MouseEvent::Move:
      FollowDrag(vm);
      QueueClipEvents(vm, kEventMouseMove, "onMouseMove");
      Broadcast(vm, vm.input.mouseObject, "onMouseMove");
      break;
    case MouseEvent::Down:
      // The left button shares the key array at index 1, which is how Key.isDown(1) reports it.
      vm.input.down[kLeftButton] = true;
      QueueClipEvents(vm, kEventMouseDown, "onMouseDown");
      Broadcast(vm, vm.input.mouseObject, "onMouseDown");
      break;
    case MouseEvent::Up:
      vm.input.down[kLeftButton] = false;
      QueueClipEvents(vm, kEventMouseUp, "onMouseUp");
      Broadcast(vm, vm.input.mouseObject, "onMouseUp");
      break;
  }
  TrackMouseTargets(vm, event);
  TrackFieldMouse(vm, event);
}

void QueueMouseWheel(Vm& vm, int delta) {
  Broadcast(vm, vm.input.mouseObject, "onMouseWheel", {Value::Num(delta)});
}

void QueueStageResize(Vm& vm) {
  // Only in NoScale mode does a resize reach stage listeners.
  if (vm.input.stage.scaleMode == ScaleMode::NoScale)
    Broadcast(vm, vm.input.stageObject, "onResize");
}

// The stage point is taken back through each clip's matrix, from the root down.
double MouseInClip(Vm& vm, Object* clip, bool vertical) {
  std::vector<Object*> chain;
  // Collects the clip and its ancestors up to the root.
  for (Object* current = clip; current && current->clip; current = current->clip->parent)
    chain.push_back(current);
  double x = vm.input.mouseX, y = vm.input.mouseY;
  // Inverts each matrix from the root down. With scale 2 on both axes and translateX 100, a mouseX
  // of 300 gives (2·200)/4 = 100, then 100/20 = 5. A singular or non-finite matrix makes the
  // result 0.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    const Matrix& m = (*it)->clip->matrix;
    double det = m.scaleX * m.scaleY - m.rotate0 * m.rotate1;
    if (det == 0 || !std::isfinite(det)) return 0;
    double dx = x - m.translateX, dy = y - m.translateY;
    x = (m.scaleY * dx - m.rotate1 * dy) / det;
    y = (m.scaleX * dy - m.rotate0 * dx) / det;
  }
  return std::round(vertical ? y : x) / 20;
}

void InstallInputBuiltins(Vm& vm) {
  InstallAsBroadcaster(vm);
  Object* key = NewGlobalObject(
      vm, "Key",
      {{"isDown", IsDown}, {"isToggled", IsToggled}, {"getCode", GetCode}, {"getAscii", GetAscii}});
  for (const KeyConstant& constant : kKeyConstants)
    key->Define(constant.name, Value::Num(constant.code), kDontEnum | kDontDelete | kReadOnly);
  vm.input.keyObject = key;
  vm.input.mouseObject = NewGlobalObject(vm, "Mouse", {{"show", MouseShow}, {"hide", MouseHide}});
}

}  // namespace vantrel::player
