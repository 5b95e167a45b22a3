#include <algorithm>
#include <cmath>

#include "core/player/vm.h"

namespace vantrel::player {
namespace {

// The string's characters: UTF-8 sequences from version 6, bytes before.
std::vector<std::string> Chars(Vm& vm, const std::string& text) {
  std::vector<std::string> chars;
  for (size_t i = 0; i < text.size(); ++i) {
    if (vm.version >= 6 && (static_cast<uint8_t>(text[i]) & 0xC0) == 0x80 && !chars.empty())
      chars.back() += text[i];
    else
      chars.emplace_back(1, text[i]);
  }
  return chars;
}

std::string JoinChars(const std::vector<std::string>& chars, size_t from, size_t to) {
  std::string out;
  for (size_t i = from; i < to && i < chars.size(); ++i) out += chars[i];
  return out;
}

uint32_t CodeOf(Vm& vm, const std::string& ch) {
  uint8_t first = static_cast<uint8_t>(ch[0]);
  if (vm.version < 6 || first < 0x80) return first;
  int extra = first >= 0xF0 ? 3 : first >= 0xE0 ? 2 : first >= 0xC0 ? 1 : 0;
  uint32_t code = first & (0x3F >> extra);
  for (size_t i = 1; i < ch.size(); ++i) code = (code << 6) | (static_cast<uint8_t>(ch[i]) & 0x3F);
  return code;
}

std::string FromCode(Vm& vm, uint32_t code) {
  if (vm.version < 6 || code < 0x80) return std::string(1, static_cast<char>(code & 0xFF));
  std::string out;
  if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
  } else {
    out += static_cast<char>(0xE0 | ((code >> 12) & 0x0F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
  }
  out += static_cast<char>(0x80 | (code & 0x3F));
  return out;
}

std::string Self(Vm& vm, const Value& thisValue) {
  if (thisValue.IsObject() && thisValue.object->kind == ObjectKind::String)
    return vm.ToString(thisValue.object->primitive);
  return vm.ToString(thisValue);
}

double IntArg(Vm& vm, std::span<const Value> args, size_t index, double fallback) {
  if (index >= args.size() || args[index].IsUndefined()) return fallback;
  double number = vm.ToNumber(args[index]);
  return std::isnan(number) ? 0 : std::trunc(number);
}

Value StringCall(Vm& vm, Value, std::span<const Value> args) {
  return Value::Str(args.empty() ? "" : vm.ToString(args[0]));
}

Value StringConstruct(Vm& vm, Value thisValue, std::span<const Value> args) {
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
  auto chars = Chars(vm, Self(vm, thisValue));
  double index = IntArg(vm, args, 0, 0);
  if (index < 0 || index >= static_cast<double>(chars.size())) return Value::Str("");
  return Value::Str(chars[static_cast<size_t>(index)]);
}

Value CharCodeAt(Vm& vm, Value thisValue, std::span<const Value> args) {
  auto chars = Chars(vm, Self(vm, thisValue));
  double index = IntArg(vm, args, 0, 0);
  if (index < 0 || index >= static_cast<double>(chars.size()))
    return Value::Num(std::numeric_limits<double>::quiet_NaN());
  return Value::Num(CodeOf(vm, chars[static_cast<size_t>(index)]));
}

Value Concat(Vm& vm, Value thisValue, std::span<const Value> args) {
  std::string out = Self(vm, thisValue);
  for (const Value& arg : args) out += vm.ToString(arg);
  return Value::Str(vm.CheckedString(out));
}

Value IndexOf(Vm& vm, Value thisValue, std::span<const Value> args) {
  auto chars = Chars(vm, Self(vm, thisValue));
  auto needle = Chars(vm, vm.ToString(Arg(args, 0)));
  double start = std::max(0.0, IntArg(vm, args, 1, 0));
  for (size_t i = static_cast<size_t>(std::min(start, static_cast<double>(chars.size())));
       i + needle.size() <= chars.size(); ++i)
    if (std::equal(needle.begin(), needle.end(), chars.begin() + static_cast<ptrdiff_t>(i)))
      return Value::Num(static_cast<double>(i));
  return Value::Num(-1);
}

Value LastIndexOf(Vm& vm, Value thisValue, std::span<const Value> args) {
  auto chars = Chars(vm, Self(vm, thisValue));
  auto needle = Chars(vm, vm.ToString(Arg(args, 0)));
  if (needle.size() > chars.size()) return Value::Num(-1);
  double start = IntArg(vm, args, 1, static_cast<double>(chars.size()));
  if (start < 0) return Value::Num(-1);
  size_t from = static_cast<size_t>(std::min(start, static_cast<double>(chars.size() - needle.size())));
  for (size_t i = from + 1; i-- > 0;)
    if (std::equal(needle.begin(), needle.end(), chars.begin() + static_cast<ptrdiff_t>(i)))
      return Value::Num(static_cast<double>(i));
  return Value::Num(-1);
}

Value Slice(Vm& vm, Value thisValue, std::span<const Value> args) {
  auto chars = Chars(vm, Self(vm, thisValue));
  double length = static_cast<double>(chars.size());
  auto clamp = [&](double index) { return index < 0 ? std::max(0.0, length + index) : std::min(index, length); };
  double start = clamp(IntArg(vm, args, 0, 0));
  double end = clamp(IntArg(vm, args, 1, length));
  if (end <= start) return Value::Str("");
  return Value::Str(JoinChars(chars, static_cast<size_t>(start), static_cast<size_t>(end)));
}

Value Substring(Vm& vm, Value thisValue, std::span<const Value> args) {
  auto chars = Chars(vm, Self(vm, thisValue));
  double length = static_cast<double>(chars.size());
  double start = std::clamp(IntArg(vm, args, 0, 0), 0.0, length);
  double end = std::clamp(IntArg(vm, args, 1, length), 0.0, length);
  if (end < start) std::swap(start, end);
  return Value::Str(JoinChars(chars, static_cast<size_t>(start), static_cast<size_t>(end)));
}

Value Substr(Vm& vm, Value thisValue, std::span<const Value> args) {
  auto chars = Chars(vm, Self(vm, thisValue));
  double length = static_cast<double>(chars.size());
  double start = IntArg(vm, args, 0, 0);
  if (start < 0) start = std::max(0.0, length + start);
  start = std::min(start, length);
  double count = IntArg(vm, args, 1, length - start);
  if (count < 0) count = std::max(0.0, length - start + count);
  double end = std::min(length, start + count);
  if (end <= start) return Value::Str("");
  return Value::Str(JoinChars(chars, static_cast<size_t>(start), static_cast<size_t>(end)));
}

Value Split(Vm& vm, Value thisValue, std::span<const Value> args) {
  std::string text = Self(vm, thisValue);
  std::vector<Value> parts;
  Value separator = Arg(args, 0);
  double limit = IntArg(vm, args, 1, kMaxArrayLength);
  if (separator.IsUndefined()) {
    parts.push_back(Value::Str(text));
  } else {
    std::string sep = vm.ToString(separator);
    if (sep.empty()) {
      for (auto& ch : Chars(vm, text)) parts.push_back(Value::Str(ch));
    } else {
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
  }
  if (limit >= 0 && static_cast<double>(parts.size()) > limit) parts.resize(static_cast<size_t>(limit));
  return Value::Obj(vm.NewArray(parts));
}

Value ToLower(Vm& vm, Value thisValue, std::span<const Value>) {
  return Value::Str(ToLowerAscii(Self(vm, thisValue)));
}

Value ToUpper(Vm& vm, Value thisValue, std::span<const Value>) {
  std::string text = Self(vm, thisValue);
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return Value::Str(text);
}

Value FromCharCode(Vm& vm, Value, std::span<const Value> args) {
  std::string out;
  for (const Value& arg : args) {
    uint32_t code = ToUint32(vm.ToNumber(arg)) & 0xFFFF;
    if (code == 0) break;
    out += FromCode(vm, code);
  }
  return Value::Str(out);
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
  for (const Method& m :
       {Method{"toString", ValueOf}, {"valueOf", ValueOf}, {"charAt", CharAt}, {"charCodeAt", CharCodeAt},
        {"concat", Concat}, {"indexOf", IndexOf}, {"lastIndexOf", LastIndexOf}, {"slice", Slice},
        {"substring", Substring}, {"substr", Substr}, {"split", Split}, {"toLowerCase", ToLower},
        {"toUpperCase", ToUpper}})
    DefineMethod(vm, vm.stringProto, m.name, m.fn);
  DefineMethod(vm, string, "fromCharCode", FromCharCode);
  vm.global->Define("String", Value::Obj(string), kDontEnum);
}

}  // namespace vantrel::player
