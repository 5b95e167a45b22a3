// Selection: the keyboard focus and the selection of the focused text field.
#include <cmath>

#include "core/player/text_editing.h"
#include "core/player/text_field.h"
#include "core/player/text_input.h"
#include "core/player/vm.h"

namespace vantrel::player {
namespace {

// An object counts only while it has a clip that has not been removed, so a focus left on a
// removed clip reads as no focus.
bool Live(const Object* object) {
  return object && object->clip && !object->clip->removed;
}

TextFieldState* FocusedField(Vm& vm) {
  return Live(vm.input.focus) ? TextFieldOf(vm.input.focus) : nullptr;
}

// The index, or -1 without a focused field.
Value IndexOrNone(Vm& vm, size_t (*which)(const TextFieldState&)) {
  TextFieldState* field = FocusedField(vm);
  return Value::Num(field ? static_cast<double>(which(*field)) : -1);
}

size_t CaretOf(const TextFieldState& field) {
  return field.caret;
}

Value GetFocus(Vm& vm, Value, std::span<const Value>) {
  Object* focus = vm.input.focus;
  if (!Live(focus)) return Value::Null();
  // The focus is reported as its target path, not as the object itself.
  return Value::Str(vm.CheckedString(vm.TargetPath(focus)));
}

// setFocus(target): a path or the object itself; null takes the focus away.
Value SetFocus(Vm& vm, Value, std::span<const Value> args) {
  Value target = Arg(args, 0);
  if (target.IsNullish()) {
    ChangeFocus(vm, nullptr);
    return Value::Bool(true);
  }
  Object* object = target.IsObject() ? target.object : nullptr;
  // Non-object targets are resolved as a path from vm.root; a path that resolves to nothing or to
  // a removed clip returns false and keeps the current focus.
  if (!object) object = vm.ResolveTargetPath(vm.root, vm.ToString(target));
  if (!Live(object)) return Value::Bool(false);
  ChangeFocus(vm, object);
  return Value::Bool(true);
}

Value GetBeginIndex(Vm& vm, Value, std::span<const Value>) {
  return IndexOrNone(vm, SelectionBegin);
}

Value GetEndIndex(Vm& vm, Value, std::span<const Value>) {
  return IndexOrNone(vm, SelectionEnd);
}

Value GetCaretIndex(Vm& vm, Value, std::span<const Value>) {
  return IndexOrNone(vm, CaretOf);
}

size_t IndexArg(Vm& vm, std::span<const Value> args, size_t i) {
  double n = vm.ToNumber(Arg(args, i));
  // NaN, infinities, zero and negatives become 0, and values are capped at 1e9 before truncation.
  // Example: 2.7 gives 2 and -3 gives 0.
  return std::isfinite(n) && n > 0 ? static_cast<size_t>(std::min(n, 1e9)) : 0;
}

// setSelection(begin, end): the caret goes to the end.
Value SetSelectionRange(Vm& vm, Value, std::span<const Value> args) {
  TextFieldState* field = FocusedField(vm);
  // Without a live focused field the call does nothing.
  if (!field) return Value();
  SetSelection(*field, IndexArg(vm, args, 0), IndexArg(vm, args, 1));
  return Value();
}

}  // namespace

void InstallSelectionBuiltins(Vm& vm) {
  Object* selection = vm.NewObject();
  MakeBroadcaster(vm, selection);
  DefineMethod(vm, selection, "getFocus", GetFocus);
  DefineMethod(vm, selection, "setFocus", SetFocus);
  DefineMethod(vm, selection, "getBeginIndex", GetBeginIndex);
  DefineMethod(vm, selection, "getEndIndex", GetEndIndex);
  DefineMethod(vm, selection, "getCaretIndex", GetCaretIndex);
  DefineMethod(vm, selection, "setSelection", SetSelectionRange);
  vm.global->Define("Selection", Value::Obj(selection), kDontEnum);
  // The object is stored on vm.input as well as in the global Selection.
  vm.input.selectionObject = selection;
}

}  // namespace vantrel::player
