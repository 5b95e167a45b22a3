/*
 * Routes keyboard and mouse input to the focused text field. The host calls FieldTakesKey for each
 * key, TypeCharacter for each typed unit, TrackFieldMouse for presses, moves and releases, and
 * BlinkCaret on each tick. The key and typing paths act only on a live focused clip that has text
 * field state. Edits and caret moves pass through Followed, which refits autoSize bounds, restarts
 * the blink, writes the bound variable and queues onChanged and onScroller. Script handlers are
 * only pushed onto vm.queue here, never called directly.
 */
#include "core/player/text_input.h"

#include <cmath>

#include "core/player/clip_geometry.h"
#include "core/player/clipboard.h"
#include "core/player/text_editing.h"
#include "core/player/text_field.h"
#include "core/player/vm.h"
#include "core/render/html_text.h"
#include "core/render/outline.h"
#include "core/swf/geometry.h"

namespace vantrel::player {
namespace {

// These values index vm.input.down, the pressed-state table.
constexpr size_t kShift = 16, kControl = 17, kLeftMouseButton = 1;
constexpr int kBackspace = 8, kEnter = 13, kEnd = 35, kHome = 36, kLeft = 37, kUp = 38, kRight = 39,
              kDown = 40, kDelete = 46;
constexpr int kKeyA = 'A', kKeyC = 'C', kKeyV = 'V', kKeyX = 'X';
// The caret is shown for 500 ms and hidden for 500 ms, a 1000 ms cycle.
constexpr double kBlinkMilliseconds = 500;
// Limits how deep FieldIn recurses through nested clips.
constexpr int kMaxNesting = 64;

bool Live(const Object* object) {
  return object && object->clip && !object->clip->removed;
}

// Null unless the focus is a live clip with text field state. The entry points below check this
// before they dereference TextFieldOf.
Object* FocusedField(Vm& vm) {
  Object* focus = vm.input.focus;
  return Live(focus) && TextFieldOf(focus) ? focus : nullptr;
}

const render::TextLayout& Layout(Vm& vm, TextFieldState& field) {
  return *FieldLayout(field, vm.deviceFonts.get());
}

Value Nullable(Object* object) {
  return object ? Value::Obj(object) : Value::Null();
}

void ShowCaret(Vm& vm, TextFieldState& field) {
  // Restarts the blink from now, so the caret stays lit while the user types or moves it. The
  // version rises only when the caret was hidden.
  vm.input.caretSince = vm.timers.clock;
  if (!field.caretShown) ++field.version;
  field.caretShown = true;
}

// The bound variable gets the text the user made, in the form the field shows.
void WriteVariable(Vm& vm, Object* clip, TextFieldState& field) {
  // The variable is set in the scope of the field's parent clip. A field with no variable name or
  // no parent writes nothing.
  Object* owner = clip->clip->parent;
  if (field.variable.empty() || !owner) return;
  std::u16string text = field.html ? render::ToHtmlText(field.content) : field.content.text;
  // Script errors are caught so that input handling goes on. Only aborts are reported.
  try {
    vm.SetVariable(vm.FrameScope(owner), owner, field.variable,
                   Value::Str(vm.CheckedString(FromUnits16(text, vm.version))));
  } catch (const ScriptAbort& abort) {
    vm.ReportAbort(abort);
  } catch (const ScriptThrow&) {
  } catch (const SwfError&) {
  }
}

// After the caret moved or the text changed: the view follows the caret.
void Followed(Vm& vm, Object* clip, TextFieldState& field, bool textChanged) {
  // Bounds are refitted before the layout is taken for scrolling, so ScrollToCaret works on the
  // final box.
  ApplyAutoSize(field, vm.deviceFonts.get());
  ShowCaret(vm, field);
  if (textChanged) {
    WriteVariable(vm, clip, field);
    // onChanged is queued only for a real text change, with the field as both target and argument.
    vm.queue.push_back({clip, nullptr, "onChanged", {Value::Obj(clip)}});
  }
  // ScrollToCaret reports whether the scroll position changed. Only then is onScroller queued.
  if (ScrollToCaret(field, Layout(vm, field)))
    vm.queue.push_back({clip, nullptr, "onScroller", {Value::Obj(clip)}});
}

std::u16string RestrictOf(Vm& vm, const TextFieldState& field) {
  // An unset restrict gives an empty pattern, which allows every character.
  return field.hasRestrict ? ToUnits16(field.restrict, vm.version) : std::u16string();
}

// Returns true for all four keys even when nothing happened, so Ctrl+C in a password field is
// still consumed. Any other key returns false and falls through.
bool ClipboardKey(Vm& vm, Object* clip, TextFieldState& field, int keyCode) {
  Clipboard* clipboard = vm.clipboard.get();
  // What cannot be selected cannot be copied either.
  const bool copyable = field.selectable && !field.password && field.caret != field.anchor;
  switch (keyCode) {
    case kKeyA:
      SelectAll(field);
      return true;
    case kKeyC:
      if (clipboard && copyable) clipboard->SetText(SelectedText(field));
      return true;
    case kKeyX:
      // Cut works only in an input field. It inserts empty text over the selection, which deletes
      // it.
      if (!field.input || !copyable) return true;
      if (clipboard) clipboard->SetText(SelectedText(field));
      Followed(vm, clip, field, InsertText(field, {}, {}));
      return true;
    case kKeyV:
      // Pasted text is filtered by the field's restrict pattern, just as typing is.
      if (field.input && clipboard)
        Followed(vm, clip, field, InsertText(field, clipboard->Text(), RestrictOf(vm, field)));
      return true;
  }
  return false;
}

bool MoveKey(Vm& vm, Object* clip, TextFieldState& field, int keyCode) {
  // With Ctrl held, Home and End go to the ends of the whole text instead of the line. With Shift
  // held, the caret moves and the anchor stays, which extends the selection.
  bool control = vm.input.down[kControl];
  CaretMove move;
  switch (keyCode) {
    case kLeft:
      move = CaretMove::Left;
      break;
    case kRight:
      move = CaretMove::Right;
      break;
    case kUp:
      move = CaretMove::Up;
      break;
    case kDown:
      move = CaretMove::Down;
      break;
    case kHome:
      move = control ? CaretMove::TextStart : CaretMove::LineStart;
      break;
    case kEnd:
      move = control ? CaretMove::TextEnd : CaretMove::LineEnd;
      break;
    default:
      return false;
  }
  MoveCaret(field, Layout(vm, field), move, vm.input.down[kShift]);
  Followed(vm, clip, field, false);
  return true;
}

bool EditKey(Vm& vm, Object* clip, TextFieldState& field, int keyCode) {
  // A read-only field never edits, so these keys fall through to other handlers.
  if (!field.input) return false;
  switch (keyCode) {
    case kBackspace:
      Followed(vm, clip, field, DeleteBackward(field));
      return true;
    case kDelete:
      Followed(vm, clip, field, DeleteForward(field));
      return true;
    case kEnter:
      // A single line leaves Enter to the buttons that wait for it.
      if (!field.multiline) return false;
      // Enter inserts "\r" as the line break.
      Followed(vm, clip, field, InsertText(field, u"\r", {}));
      return true;
  }
  return false;
}

// The topmost text field under the stage point; children from the top down.
Object* FieldIn(Object* clip, const render::Point& parentPoint, int nesting) {
  // A removed or invisible clip hides its whole subtree from hits. So does a clip whose matrix
  // cannot be inverted, since the point cannot be mapped into its space.
  ClipState& state = *clip->clip;
  if (state.removed || !state.visible || nesting > kMaxNesting) return nullptr;
  Matrix inverse;
  if (!Invert(state.matrix, inverse)) return nullptr;
  render::Point p = render::Transform(inverse, parentPoint);
  // Children are visited from the highest depth down, so the topmost field wins. A clip's own
  // field is tested only after all of its children.
  for (auto it = state.children.rbegin(); it != state.children.rend(); ++it)
    if (Object* found = FieldIn(it->second, p, nesting + 1)) return found;
  if (state.textField && Contains(state.textField->bounds, p.x, p.y)) return clip;
  return nullptr;
}

// The mouse in the field's own space, twips.
render::Point MouseInField(Vm& vm, Object* clip) {
  Matrix inverse;
  // A transform that cannot be inverted gives a default point.
  if (!Invert(ClipToStage(clip), inverse)) return {};
  return render::Transform(inverse, {vm.input.mouseX, vm.input.mouseY});
}

void PlaceCaretAtMouse(Vm& vm, Object* clip, TextFieldState& field, bool extend) {
  render::Point p = MouseInField(vm, clip);
  size_t index = IndexAtPoint(field, Layout(vm, field), p.x, p.y);
  // With extend the anchor stays and only the caret moves, which is how drags and Shift-clicks
  // grow a selection.
  SetSelection(field, extend ? field.anchor : index, index);
  Followed(vm, clip, field, false);
}

}  // namespace

TextFieldState* TextFieldOf(Object* object) {
  return object && object->clip ? object->clip->textField.get() : nullptr;
}

bool IsTabField(Vm& vm, Object* object) {
  TextFieldState* field = TextFieldOf(object);
  // Only input fields stop at Tab. An undefined tabEnabled counts as enabled. Any other value is
  // converted to boolean, so tabEnabled = 0 leaves the field out.
  if (!field || !field->input) return false;
  Value enabled = vm.GetProperty(object, "tabEnabled", Value::Obj(object));
  return enabled.IsUndefined() || vm.ToBoolean(enabled);
}

void ChangeFocus(Vm& vm, Object* next) {
  InputState& input = vm.input;
  // A removed clip counts as nothing, both as the old focus and as the new one. Focusing a removed
  // field therefore clears the focus.
  Object* old = Live(input.focus) ? input.focus : nullptr;
  if (!Live(next)) next = nullptr;
  // When the focus does not change, nothing is reset and no events are queued.
  if (old == next) return;
  if (TextFieldState* field = TextFieldOf(old)) {
    field->focused = field->caretShown = false;
    ++field->version;
  }
  input.focus = next;
  if (TextFieldState* field = TextFieldOf(next)) {
    field->focused = true;
    // A field that gains the focus has all of its text selected and its caret shown at once.
    SelectAll(*field);
    ShowCaret(vm, *field);
    ++field->version;
  }
  // onKillFocus is queued before onSetFocus. Each gets the other object, or null.
  if (old) vm.queue.push_back({old, nullptr, "onKillFocus", {Nullable(next)}});
  if (next) vm.queue.push_back({next, nullptr, "onSetFocus", {Nullable(old)}});
  // Selection listeners get a broadcast with both the old and the new focus.
  if (input.selectionObject)
    vm.queue.push_back({input.selectionObject,
                        nullptr,
                        "broadcastMessage",
                        {Value::Str("onSetFocus"), Nullable(old), Nullable(next)}});
}

bool FieldTakesKey(Vm& vm, int keyCode, int ascii) {
  Object* clip = FocusedField(vm);
  if (!clip) return false;
  TextFieldState& field = *TextFieldOf(clip);
  const bool control = vm.input.down[kControl];
  // With Ctrl held, the clipboard keys come first.
  if (control && ClipboardKey(vm, clip, field, keyCode)) return true;
  // A printable key in an input field is claimed here so no other handler acts on it. Its
  // character is inserted later by TypeCharacter. Printable means 0x20 or above, except DEL.
  if (field.input && ascii >= 0x20 && ascii != 0x7F && !control) return true;
  // A field that is neither editable nor selectable lets every other key pass.
  if (!field.input && !field.selectable) return false;
  return MoveKey(vm, clip, field, keyCode) || EditKey(vm, clip, field, keyCode);
}

void TypeCharacter(Vm& vm, char16_t unit) {
  Object* clip = FocusedField(vm);
  // Control characters and DEL are never inserted. Enter and Backspace reach the field only as key
  // codes through EditKey.
  if (!clip || unit < 0x20 || unit == 0x7F) return;
  TextFieldState& field = *TextFieldOf(clip);
  if (!field.input) return;
  std::u16string_view typed(&unit, 1);
  Followed(vm, clip, field, InsertText(field, typed, RestrictOf(vm, field)));
}

void TrackFieldMouse(Vm& vm, MouseEvent event) {
  InputState& input = vm.input;
  // Releasing the mouse ends any drag selection.
  if (event == MouseEvent::Up) {
    input.selecting = nullptr;
    return;
  }
  if (event == MouseEvent::Move) {
    Object* clip = input.selecting;
    // A drag keeps selecting only while the same field holds the focus and the left button is
    // held.
    if (!Live(clip) || clip != FocusedField(vm) || !input.down[kLeftMouseButton]) return;
    PlaceCaretAtMouse(vm, clip, *TextFieldOf(clip), true);
    return;
  }
  // A button under the mouse takes the press.
  Object* clip = input.mouseOver || !Live(vm.root)
                     ? nullptr
                     : FieldIn(vm.root, {input.mouseX, input.mouseY}, 0);
  TextFieldState* field = TextFieldOf(clip);
  if (!field || (!field->input && !field->selectable)) {
    if (FocusedField(vm)) ChangeFocus(vm, nullptr);
    return;
  }
  // Shift extends the selection only inside a field that was already focused. It is checked before
  // ChangeFocus, which would make the clip the focus.
  bool extend = clip == FocusedField(vm) && input.down[kShift];
  ChangeFocus(vm, clip);
  // An input field that cannot be selected takes the focus with the caret at the end of its text,
  // and no drag starts.
  if (!field->selectable) {
    SetSelection(*field, field->content.text.size(), field->content.text.size());
    Followed(vm, clip, *field, false);
    return;
  }
  PlaceCaretAtMouse(vm, clip, *field, extend);
  // input.selecting marks the drag that later Move events continue.
  input.selecting = clip;
}

void SelectWordAtMouse(Vm& vm) {
  Object* clip = FocusedField(vm);
  TextFieldState* field = TextFieldOf(clip);
  if (!field || !field->selectable) return;
  render::Point p = MouseInField(vm, clip);
  SelectWordAt(*field, IndexAtPoint(*field, Layout(vm, *field), p.x, p.y));
  // Ends the drag, so a following Move does not collapse the word selection.
  vm.input.selecting = nullptr;
}

void BlinkCaret(Vm& vm) {
  Object* clip = FocusedField(vm);
  if (!clip) return;
  TextFieldState& field = *TextFieldOf(clip);
  double since = vm.timers.clock - vm.input.caretSince;
  // For example, 1250 ms since the last reset gives 250 in the cycle, so the caret is shown. At
  // 700 ms it is hidden. A negative interval counts as 0, so the caret is shown.
  bool shown = std::fmod(std::max(0.0, since), 2 * kBlinkMilliseconds) < kBlinkMilliseconds;
  // The version rises only when the visibility flips, which keeps redraws to one per half-cycle.
  if (shown == field.caretShown) return;
  field.caretShown = shown;
  ++field.version;
}

}  // namespace vantrel::player
