/*
 * Installs the global String constructor, String.fromCharCode and the string prototype methods.
 * Each method turns this into text, converts it to 16-bit units with ToUnits, works on unit
 * indices, and turns the result back with FromUnits. The encoding depends on the movie version
 * through Utf8. Integer arguments go through IntArg's 32-bit wrap, and several methods keep
 * separate version 5 behaviour.
 */
#include <algorithm>
#include <cmath>
#include <limits>

#include "core/player/case_map.h"
#include "core/player/vm.h"

namespace vantrel::player {
namespace {

using Units = std::vector<uint16_t>;

bool Utf8(Vm& vm) {
  // Version 6 and later movies pass true to ToUnits and FromUnits; earlier ones go by byte, as
  // MapCase's comment says.
  return vm.version >= 6;
}

std::string Self(Vm& vm, const Value& thisValue) {
  // A String wrapper object yields its stored primitive instead of a general conversion.
  if (thisValue.IsObject() && thisValue.object->kind == ObjectKind::String)
    return vm.ToString(thisValue.object->primitive);
  return vm.ToString(thisValue);
}

Units SelfUnits(Vm& vm, const Value& thisValue) {
  return ToUnits(Self(vm, thisValue), Utf8(vm));
}

Value Piece(Vm& vm, const Units& units, double from, double to) {
  // Callers keep from and to within 0..units.size(); an empty or reversed range gives empty text.
  if (to <= from) return Value::Str("");
  return Value::Str(FromUnits(units.data() + static_cast<size_t>(from),
                              static_cast<size_t>(to - from), Utf8(vm)));
}

// Integer arguments wrap as 32-bit integers, as the player's do.
double IntArg(Vm& vm, std::span<const Value> args, size_t index, double fallback) {
  // Missing or undefined arguments take the fallback; others wrap, so 4294967297 gives 1 and 2.9
  // gives 2.
  if (index >= args.size() || args[index].IsUndefined()) return fallback;
  return ToInt32(vm.ToNumber(args[index]));
}

Value StringCall(Vm& vm, Value, std::span<const Value> args) {
  return Value::Str(args.empty() ? "" : vm.ToString(args[0]));
}

Value StringConstruct(Vm& vm, Value thisValue, std::span<const Value> args) {
  // The new object becomes a String-kind wrapper holding the converted first argument, or "" when
  // there is none.
  if (thisValue.IsObject()) {
    thisValue.object->kind = ObjectKind::String;
    thisValue.object->primitive = StringCall(vm, Value(), args);
  }
  return thisValue;
}

Value ValueOf(Vm& vm, Value thisValue, std::span<const Value>) {
  if (thisValue.IsObject() && thisValue.object->kind == ObjectKind::String)
    return thisValue.object->primitive;
  return Value::Str(vm.ToString(thisValue));
}

Value CharAt(Vm& vm, Value thisValue, std::span<const Value> args) {
  Units units = SelfUnits(vm, thisValue);
  double index = IntArg(vm, args, 0, 0);
  // Out-of-range indices give empty text.
  if (index < 0 || index >= static_cast<double>(units.size())) return Value::Str("");
  return Piece(vm, units, index, index + 1);
}

Value CharCodeAt(Vm& vm, Value thisValue, std::span<const Value> args) {
  Units units = SelfUnits(vm, thisValue);
  double index = IntArg(vm, args, 0, 0);
  // Negative indices give NaN in every version.
  if (index < 0) return Value::Num(std::numeric_limits<double>::quiet_NaN());
  // Version 5 movies read the terminating zero past the end.
  if (index >= static_cast<double>(units.size()))
    return Value::Num(vm.version < 6 ? 0 : std::numeric_limits<double>::quiet_NaN());
  return Value::Num(units[static_cast<size_t>(index)]);
}

Value Concat(Vm& vm, Value thisValue, std::span<const Value> args) {
  std::string out = Self(vm, thisValue);
  for (const Value& arg : args) out += vm.ToString(arg);
  return Value::Str(vm.CheckedString(out));
}

Value IndexOf(Vm& vm, Value thisValue, std::span<const Value> args) {
  if (args.empty()) return Value();
  Units units = SelfUnits(vm, thisValue);
  Units needle = ToUnits(vm.ToString(Arg(args, 0)), Utf8(vm));
  // Negative starts count as 0, and a start past the end gives -1. Example: "banana".indexOf("an",
  // 2) checks from index 2 and returns 3. An empty needle matches at the start itself.
  double start = std::max(0.0, IntArg(vm, args, 1, 0));
  if (start > static_cast<double>(units.size())) return Value::Num(-1);
  for (size_t i = static_cast<size_t>(std::min(start, static_cast<double>(units.size())));
       i + needle.size() <= units.size(); ++i)
    if (std::equal(needle.begin(), needle.end(), units.begin() + static_cast<ptrdiff_t>(i)))
      return Value::Num(static_cast<double>(i));
  return Value::Num(-1);
}

Value LastIndexOf(Vm& vm, Value thisValue, std::span<const Value> args) {
  if (args.empty()) return Value();
  Units units = SelfUnits(vm, thisValue);
  Units needle = ToUnits(vm.ToString(Arg(args, 0)), Utf8(vm));
  // A needle longer than the text cannot match.
  if (needle.size() > units.size()) return Value::Num(-1);
  double start = IntArg(vm, args, 1, static_cast<double>(units.size()));
  if (start < 0) return Value::Num(-1);
  // The start is clamped to the last place a whole needle fits and scanned downward. Example:
  // "banana".lastIndexOf("an") starts at 4 and returns 3.
  size_t from =
      static_cast<size_t>(std::min(start, static_cast<double>(units.size() - needle.size())));
  for (size_t i = from + 1; i-- > 0;)
    if (std::equal(needle.begin(), needle.end(), units.begin() + static_cast<ptrdiff_t>(i)))
      return Value::Num(static_cast<double>(i));
  return Value::Num(-1);
}

Value Slice(Vm& vm, Value thisValue, std::span<const Value> args) {
  if (args.empty()) return Value();
  Units units = SelfUnits(vm, thisValue);
  double length = static_cast<double>(units.size());
  auto clamp = [&](double index) {
    // Negative indices count from the end. Example: "hello".slice(-3) runs from 2 to 5 and gives
    // "llo"; a start after the end gives empty text through Piece.
    return index < 0 ? std::max(0.0, length + index) : std::min(index, length);
  };
  return Piece(vm, units, clamp(IntArg(vm, args, 0, 0)), clamp(IntArg(vm, args, 1, length)));
}

Value Substring(Vm& vm, Value thisValue, std::span<const Value> args) {
  if (args.empty()) return Value();
  Units units = SelfUnits(vm, thisValue);
  double length = static_cast<double>(units.size());
  double start = std::clamp(IntArg(vm, args, 0, 0), 0.0, length);
  double end = std::clamp(IntArg(vm, args, 1, length), 0.0, length);
  // Reversed bounds are swapped, so substring(4, 1) gives units 1 to 4.
  if (end < start) std::swap(start, end);
  return Piece(vm, units, start, end);
}

Value Substr(Vm& vm, Value thisValue, std::span<const Value> args) {
  if (args.empty()) return Value();
  Units units = SelfUnits(vm, thisValue);
  double length = static_cast<double>(units.size());
  double start = IntArg(vm, args, 0, 0);
  if (start < 0) start = std::max(0.0, length + start);
  start = std::min(start, length);
  double count = IntArg(vm, args, 1, length - start);
  // A negative count is taken off the remaining length. Example: "hello".substr(1, -1) gives count
  // 5 - 1 - 1 = 3, so "ell". The end never passes the length.
  if (count < 0) count = std::max(0.0, length - start + count);
  return Piece(vm, units, start, std::min(length, start + count));
}

// Version 5 movies split on "," when no separator is given and keep the text whole for an
// empty one. A negative limit gives no items.
Value Split(Vm& vm, Value thisValue, std::span<const Value> args) {
  std::string text = Self(vm, thisValue);
  std::vector<Value> parts;
  Value separator = Arg(args, 0);
  bool version5 = vm.version < 6;
  // A negative limit clamps to 0, which makes the result empty.
  double limit = args.size() > 1 && !args[1].IsUndefined()
                     ? std::max(0, ToInt32(vm.ToNumber(args[1])))
                     : kMaxArrayLength;
  // In version 6 and later, a missing separator gives a one-item array of the whole text.
  if (separator.IsUndefined() && !version5) {
    parts.push_back(Value::Str(text));
    return Value::Obj(vm.NewArray(parts));
  }
  std::string sep = separator.IsUndefined() ? "," : vm.ToString(separator);
  if (sep.empty() && version5) {
    parts.push_back(Value::Str(text));
  } else if (sep.empty()) {
    Units units = ToUnits(text, Utf8(vm));
    for (size_t i = 0; i < units.size(); ++i)
      parts.push_back(Piece(vm, units, static_cast<double>(i), static_cast<double>(i + 1)));
  } else {
    // Separators are matched on the stored bytes, and each occurrence ends a piece, so
    // "a,,b".split(",") gives a, an empty item and b.
    size_t start = 0;
    while (true) {
      size_t found = text.find(sep, start);
      if (found == std::string::npos) {
        parts.push_back(Value::Str(text.substr(start)));
        break;
      }
      parts.push_back(Value::Str(text.substr(start, found - start)));
      start = found + sep.size();
    }
  }
  // The limit is applied only after the whole text is split.
  if (static_cast<double>(parts.size()) > limit) parts.resize(static_cast<size_t>(limit));
  return Value::Obj(vm.NewArray(parts));
}

// Each UTF-16 unit (each byte in version 5 movies) maps on its own, by the player's table.
Value MapCase(Vm& vm, const Value& thisValue, uint16_t (*unitMap)(uint16_t),
              uint16_t (*byteMap)(uint16_t)) {
  Units units = SelfUnits(vm, thisValue);
  auto map = Utf8(vm) ? unitMap : byteMap;
  for (uint16_t& unit : units) unit = map(unit);
  return Value::Str(FromUnits(units.data(), units.size(), Utf8(vm)));
}

Value ToLower(Vm& vm, Value thisValue, std::span<const Value>) {
  return MapCase(vm, thisValue, LowerCaseUnit, LowerCaseByte);
}
Value ToUpper(Vm& vm, Value thisValue, std::span<const Value>) {
  return MapCase(vm, thisValue, UpperCaseUnit, UpperCaseByte);
}

Value FromCharCode(Vm& vm, Value, std::span<const Value> args) {
  Units units;
  for (const Value& arg : args) {
    // Each code wraps to 16 bits, and a zero code ends the text: fromCharCode(65, 0, 66) gives
    // "A".
    uint16_t code = static_cast<uint16_t>(ToUint32(vm.ToNumber(arg)) & 0xFFFF);
    if (code == 0) break;
    units.push_back(code);
  }
  return Value::Str(FromUnits(units.data(), units.size(), Utf8(vm)));
}

}  // namespace

void InstallStringBuiltins(Vm& vm) {
  vm.stringProto = vm.NewObject();
  Object* string = vm.NewNativeFunction(StringCall, StringConstruct);
  string->Define("prototype", Value::Obj(vm.stringProto), kDontEnum | kDontDelete | kReadOnly);
  vm.stringProto->Define("constructor", Value::Obj(string), kDontEnum);
  struct Method {
    const char* name;
    NativeFn fn;
  };
  // toString and valueOf share one function, which returns a wrapper's primitive or the converted
  // this value.
  for (const Method& m : {Method{"toString", ValueOf},
                          {"valueOf", ValueOf},
                          {"charAt", CharAt},
                          {"charCodeAt", CharCodeAt},
                          {"concat", Concat},
                          {"indexOf", IndexOf},
                          {"lastIndexOf", LastIndexOf},
                          {"slice", Slice},
                          {"substring", Substring},
                          {"substr", Substr},
                          {"split", Split},
                          {"toLowerCase", ToLower},
                          {"toUpperCase", ToUpper}})
    DefineMethod(vm, vm.stringProto, m.name, m.fn);
  DefineMethod(vm, string, "fromCharCode", FromCharCode);
  vm.global->Define("String", Value::Obj(string), kDontEnum);
}

}  // namespace vantrel::player
