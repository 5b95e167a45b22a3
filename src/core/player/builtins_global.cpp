#include <cmath>
#include <cstdlib>
#include <limits>

#include "core/player/url_request.h"
#include "core/player/vm.h"

namespace vantrel::player {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  return 99;
}

bool AllOctal(std::string_view text) {
  for (char c : text)
    if (c < '0' || c > '7') return false;
  return !text.empty();
}

bool HexPrefixAt(std::string_view text, size_t at) {
  return text.size() >= at + 2 && text[at] == '0' && (text[at + 1] == 'x' || text[at + 1] == 'X');
}

Value ParseDigits(std::string_view digits, int radix, bool negative) {
  double result = 0;
  bool any = false;
  for (char c : digits) {
    int digit = DigitValue(c);
    if (digit >= radix) break;
    result = result * radix + digit;
    any = true;
  }
  if (!any) return Value::Num(kNaN);
  return Value::Num(negative ? -result : result);
}

Value ParseInt(Vm& vm, Value, std::span<const Value> args) {
  if (args.empty()) return Value();
  int radix = 0;
  if (args.size() > 1) {
    radix = ToInt32(vm.ToNumber(args[1]));
    if (radix < 2 || radix > 36) return Value::Num(kNaN);
  }
  std::string text = vm.ToString(args[0]);
  size_t pos = 0;
  if (HexPrefixAt(text, 0)) {
    pos = 2;
    if (radix == 0) radix = 16;
    while (pos < text.size() && IsSpace(text[pos])) ++pos;
  } else if (!text.empty() && (text[0] == '-' || text[0] == '+') && HexPrefixAt(text, 1)) {
    // A sign before "0x" is dropped together with the zero: digits start at the 'x'.
    return ParseDigits(std::string_view(text).substr(2), radix == 0 ? 10 : radix, false);
  } else if (radix == 0) {
    // Only an unindented number with a leading zero is octal.
    std::string_view rest = text;
    if (!rest.empty() && (rest[0] == '-' || rest[0] == '+')) rest.remove_prefix(1);
    radix = (rest.size() > 1 && rest[0] == '0' && AllOctal(rest)) ? 8 : 10;
  }
  while (pos < text.size() && IsSpace(text[pos])) ++pos;
  bool negative = false;
  if (pos < text.size() && (text[pos] == '-' || text[pos] == '+')) negative = text[pos++] == '-';
  return ParseDigits(std::string_view(text).substr(pos), radix, negative);
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// The decimal conversion is correctly rounded on every C library; pow(10, n) is not.
double PowerOfTen(int32_t exponent) {
  const std::string text = "1e" + std::to_string(exponent);
  return std::strtod(text.c_str(), nullptr);
}

// Digits after the point are added one by one at a shrinking scale, which rounds differently
// from a correctly rounded conversion. Points after the first are skipped and end any chance
// of an exponent; the exponent wraps like a 32-bit integer.
Value ParseFloat(Vm& vm, Value, std::span<const Value> args) {
  if (args.empty()) return Value();
  std::string text = vm.ToString(Arg(args, 0));
  size_t pos = 0;
  while (pos < text.size() && IsSpace(text[pos])) ++pos;
  bool negative = false;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) negative = text[pos++] == '-';
  double result = 0, scale = 1;
  int points = 0;
  bool any = false;
  for (; pos < text.size(); ++pos) {
    char c = text[pos];
    if (c == '.') {
      ++points;
    } else if (!IsDigit(c)) {
      break;
    } else if (points == 0) {
      result = result * 10 + (c - '0');
      any = true;
    } else {
      scale /= 10;
      result += (c - '0') * scale;
      any = true;
    }
  }
  if (!any) return Value::Num(kNaN);
  if (points < 2 && pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
    size_t e = pos + 1;
    bool negativeExponent = false;
    if (e < text.size() && (text[e] == '+' || text[e] == '-')) negativeExponent = text[e++] == '-';
    uint32_t exponent = 0;
    for (; e < text.size() && IsDigit(text[e]); ++e) exponent = exponent * 10 + (text[e] - '0');
    int32_t wrapped = static_cast<int32_t>(negativeExponent ? 0u - exponent : exponent);
    result *= PowerOfTen(wrapped);
  }
  return Value::Num(negative ? -result : result);
}

Value IsNaN(Vm& vm, Value, std::span<const Value> args) {
  return Value::Bool(args.empty() || std::isnan(vm.ToNumber(args[0])));
}

Value IsFinite(Vm& vm, Value, std::span<const Value> args) {
  return Value::Bool(!args.empty() && std::isfinite(vm.ToNumber(args[0])));
}

Value Escape(Vm& vm, Value, std::span<const Value> args) {
  if (args.empty()) return Value();
  return Value::Str(vm.CheckedString(UrlEncode(vm.ToString(args[0]))));
}

int Hex(char c) {
  int digit = DigitValue(c);
  return digit < 16 ? digit : -1;
}

// A malformed escape drops what it consumed: a bad first digit goes alone, a bad second
// digit takes the first with it. '+' inside an escape is skipped without ending it.
Value Unescape(Vm& vm, Value, std::span<const Value> args) {
  if (args.empty()) return Value();
  std::string text = vm.ToString(args[0]);
  std::string out;
  int pending = 0;
  int high = 0;
  for (char c : text) {
    if (c == '%') {
      pending = 2;
    } else if (pending > 0) {
      if (c == '+') continue;
      int digit = Hex(c);
      if (digit < 0) {
        pending = 0;
      } else if (pending == 2) {
        high = digit;
        pending = 1;
      } else {
        pending = 0;
        char decoded = static_cast<char>(high * 16 + digit);
        if (decoded == 0) break;
        out += decoded;
      }
    } else {
      out += c == '+' ? ' ' : c;
    }
  }
  return Value::Str(out);
}

}  // namespace

void InstallGlobalFunctions(Vm& vm) {
  struct Function {
    const char* name;
    NativeFn fn;
  };
  for (const Function& f : {Function{"parseInt", ParseInt},
                            {"parseFloat", ParseFloat},
                            {"isNaN", IsNaN},
                            {"isFinite", IsFinite},
                            {"escape", Escape},
                            {"unescape", Unescape}})
    DefineMethod(vm, vm.global, f.name, f.fn);
  vm.global->Define("NaN", Value::Num(kNaN), kDontEnum);
  vm.global->Define("Infinity", Value::Num(std::numeric_limits<double>::infinity()), kDontEnum);
  // The player's own start-up script leaves a hidden global "o" set to null behind, so an
  // undeclared o reads as null rather than undefined.
  vm.global->Define("o", Value::Null(), kDontEnum);
}

}  // namespace vantrel::player
