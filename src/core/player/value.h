#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/player/shared_string.h"

namespace vantrel::player {

class Object;

enum class ValueType : uint8_t { Undefined, Null, Boolean, Number, String, Object };

// An ActionScript value. Strings hold the movie's bytes, shared rather than copied.
struct Value {
  ValueType type = ValueType::Undefined;
  bool boolean = false;
  SharedString string;
  double number = 0;
  Object* object = nullptr;

  static Value Undefined() { return {}; }
  static Value Null() {
    Value v;
    v.type = ValueType::Null;
    return v;
  }
  static Value Bool(bool b) {
    Value v;
    v.type = ValueType::Boolean;
    v.boolean = b;
    return v;
  }
  static Value Num(double n) {
    Value v;
    v.type = ValueType::Number;
    v.number = n;
    return v;
  }
  static Value Str(SharedString s) {
    Value v;
    v.type = ValueType::String;
    v.string = std::move(s);
    return v;
  }
  static Value Obj(Object* o) {
    if (!o) return {};
    Value v;
    v.type = ValueType::Object;
    v.object = o;
    return v;
  }

  bool IsUndefined() const { return type == ValueType::Undefined; }
  bool IsNull() const { return type == ValueType::Null; }
  bool IsNullish() const { return type == ValueType::Undefined || type == ValueType::Null; }
  bool IsNumber() const { return type == ValueType::Number; }
  bool IsString() const { return type == ValueType::String; }
  bool IsBool() const { return type == ValueType::Boolean; }
  bool IsObject() const { return type == ValueType::Object; }
  bool IsPrimitive() const { return type != ValueType::Object; }
};

// Numbers print as the player prints them: integers plainly, others with up to 15
// significant digits, exponent form outside [1e-5, 1e15).
std::string NumberToString(double number);
// Number in the given radix (2..36) as Number.toString(radix) prints it.
std::string NumberToRadixString(double number, int radix);
// String to number as the version's conversions do (empty or junk: NaN from version 5,
// a leading numeric prefix or 0 before).
double StringToNumber(std::string_view text, int version);
// Strings as the player indexes them: UTF-16 units of the UTF-8 text from version 6, bytes
// before. A surrogate that does not pair up becomes U+FFFD.
std::vector<uint16_t> ToUnits(std::string_view text, bool utf8);
std::string FromUnits(const uint16_t* units, size_t count, bool utf8);
size_t UnitCount(std::string_view text, bool utf8);
// ECMA ToInt32 / ToUint32 of a number.
int32_t ToInt32(double number);
uint32_t ToUint32(double number);
// Truncates into [-2^30, 2^30], leaving room for small offsets; NaN gives 0.
int ClampToInt(double number);

}  // namespace vantrel::player
