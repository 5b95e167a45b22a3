/*
 * Implements the Date constructor, its prototype getters and setters, and Date.UTC over a time
 * value kept as a number in the object's primitive slot. Getters split that value into Fields;
 * local variants shift it with LocalFromUtc first. Setters split the value, replace some
 * components, recompose, convert local results back with UtcFromLocal, and always store through
 * TimeClip. Most methods are template instances picked per field in kMethods, which
 * InstallDateBuiltins puts on the prototype.
 */
#include <algorithm>
#include <cmath>
#include <limits>

#include "core/player/date_time.h"
#include "core/player/vm.h"

namespace vantrel::player {
namespace {

using date::Fields;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Component positions, in the order the setters take their arguments.
enum Part { kYear, kMonth, kDate, kHours, kMinutes, kSeconds, kMs, kPartCount };

Object* DateOf(const Value& thisValue) {
  return thisValue.IsObject() && thisValue.object->kind == ObjectKind::Date ? thisValue.object
                                                                            : nullptr;
}

// The clipped value is both stored and returned, and setters return it as their result.
Value Store(Object* object, double time) {
  object->primitive = Value::Num(date::TimeClip(time));
  return object->primitive;
}

// Two-digit years count from 1900, as the constructor and Date.UTC read them.
double FullYear(double year) {
  // Only truncated years from 0 to 99 are shifted, losing any fraction: 99.5 becomes 1999, while
  // 100 or -1 pass through unchanged.
  double whole = std::trunc(year);
  return whole >= 0 && whole <= 99 ? 1900 + whole : year;
}

// year, month[, date, hours, minutes, seconds, ms] as a time value in the same frame.
double FromComponents(Vm& vm, std::span<const Value> args) {
  // Date defaults to 1 and the time parts to 0. Year and month are always read, even when not
  // passed, so Date.UTC(2000) converts a missing month.
  double parts[kPartCount] = {kNaN, kNaN, 1, 0, 0, 0, 0};
  for (size_t i = 0; i < kPartCount && (i < args.size() || i < kDate); ++i)
    parts[i] = vm.ToNumber(Arg(args, i));
  return date::Compose(FullYear(parts[kYear]), parts[kMonth], parts[kDate], parts[kHours],
                       parts[kMinutes], parts[kSeconds], parts[kMs]);
}

Value DateCall(Vm&, Value, std::span<const Value>) {
  // Called without new, Date ignores its arguments and returns the current time as a string.
  return Value::Str(date::Format(date::Now()));
}

Value DateConstruct(Vm& vm, Value thisValue, std::span<const Value> args) {
  if (!thisValue.IsObject()) return thisValue;
  Object* object = thisValue.object;
  object->kind = ObjectKind::Date;
  // A single argument is a time value; two or more are local components converted to UTC.
  if (args.empty())
    Store(object, date::Now());
  else if (args.size() == 1)
    Store(object, vm.ToNumber(args[0]));
  else
    Store(object, date::UtcFromLocal(FromComponents(vm, args)));
  return thisValue;
}

Value DateUtc(Vm& vm, Value, std::span<const Value> args) {
  // With no arguments the result is NaN; the components are read as UTC with no local conversion.
  if (args.empty()) return Value::Num(kNaN);
  return Value::Num(date::TimeClip(FromComponents(vm, args)));
}

double TimeOf(Object* object) {
  // Reads the primitive as a number, which holds for objects the constructor marked as dates,
  // since Store writes a number.
  return object->primitive.number;
}

template <double Fields::*Field, bool Local>
Value Get(Vm&, Value thisValue, std::span<const Value>) {
  Object* object = DateOf(thisValue);
  if (!object) return Value();
  double time = TimeOf(object);
  return Value::Num(date::Split(Local ? date::LocalFromUtc(time) : time).*Field);
}

template <bool Local>
Value GetYear(Vm& vm, Value thisValue, std::span<const Value> args) {
  Value year = Get<&Fields::year, Local>(vm, thisValue, args);
  // getYear counts from 1900: 2024 gives 124, while NaN stays NaN.
  if (year.IsNumber()) year.number -= 1900;
  return year;
}

Value GetTime(Vm&, Value thisValue, std::span<const Value>) {
  Object* object = DateOf(thisValue);
  return object ? Value::Num(TimeOf(object)) : Value();
}

Value GetTimezoneOffset(Vm&, Value thisValue, std::span<const Value>) {
  Object* object = DateOf(thisValue);
  if (!object) return Value();
  double time = TimeOf(object);
  if (std::isnan(time)) return Value::Num(kNaN);
  // The offset is divided by 60000 to get minutes, and its sign is flipped: a zone one hour ahead
  // of UTC gives -60.
  return Value::Num(-date::LocalOffset(time) / 60000);
}

Value ToStringMethod(Vm&, Value thisValue, std::span<const Value>) {
  Object* object = DateOf(thisValue);
  return object ? Value::Str(date::Format(TimeOf(object))) : Value();
}

// Replaces Count components from First on (as many as are given, at least one) and keeps the
// others; overflowing values carry into the larger components. An invalid date stays invalid,
// except that setting the year starts again from the epoch.
template <Part First, int Count, bool Local>
Value Set(Vm& vm, Value thisValue, std::span<const Value> args) {
  Object* object = DateOf(thisValue);
  if (!object) return Value();
  double time = TimeOf(object);
  double base = Local ? date::LocalFromUtc(time) : time;
  // Only a year setter restarts an invalid date, from 0 in the chosen frame; other setters keep
  // NaN.
  if (std::isnan(time) && First == kYear) base = 0;
  Fields f = date::Split(base);
  double parts[kPartCount] = {f.year, f.month, f.date, f.hours, f.minutes, f.seconds, f.ms};
  // At least one component is always set, even with no arguments, and arguments past Count are
  // ignored: setHours takes at most four. Out-of-range values such as hours 25 carry into the next
  // day through Compose.
  size_t given = std::clamp<size_t>(args.size(), 1, Count);
  for (size_t i = 0; i < given; ++i) parts[First + i] = vm.ToNumber(Arg(args, i));
  double composed = date::Compose(parts[kYear], parts[kMonth], parts[kDate], parts[kHours],
                                  parts[kMinutes], parts[kSeconds], parts[kMs]);
  return Store(object, Local ? date::UtcFromLocal(composed) : composed);
}

// setYear takes two-digit years as 1900 on.
Value SetYear(Vm& vm, Value thisValue, std::span<const Value> args) {
  Object* object = DateOf(thisValue);
  if (!object) return Value();
  double year = vm.ToNumber(Arg(args, 0));
  // A non-finite year becomes NaN; otherwise setYear(99) sets 1999 and keeps month and date.
  Value yearArg = Value::Num(std::isfinite(year) ? FullYear(year) : kNaN);
  return Set<kYear, 1, true>(vm, thisValue, std::span<const Value>(&yearArg, 1));
}

Value SetTime(Vm& vm, Value thisValue, std::span<const Value> args) {
  Object* object = DateOf(thisValue);
  if (!object) return Value();
  // setTime takes the number directly, subject only to TimeClip.
  return Store(object, vm.ToNumber(Arg(args, 0)));
}

struct Method {
  const char* name;
  NativeFn fn;
};

const Method kMethods[] = {
    {"getFullYear", Get<&Fields::year, true>},
    {"getYear", GetYear<true>},
    {"getMonth", Get<&Fields::month, true>},
    {"getDate", Get<&Fields::date, true>},
    {"getDay", Get<&Fields::weekday, true>},
    {"getHours", Get<&Fields::hours, true>},
    {"getMinutes", Get<&Fields::minutes, true>},
    {"getSeconds", Get<&Fields::seconds, true>},
    {"getMilliseconds", Get<&Fields::ms, true>},
    {"getUTCFullYear", Get<&Fields::year, false>},
    {"getUTCYear", GetYear<false>},
    {"getUTCMonth", Get<&Fields::month, false>},
    {"getUTCDate", Get<&Fields::date, false>},
    {"getUTCDay", Get<&Fields::weekday, false>},
    {"getUTCHours", Get<&Fields::hours, false>},
    {"getUTCMinutes", Get<&Fields::minutes, false>},
    {"getUTCSeconds", Get<&Fields::seconds, false>},
    {"getUTCMilliseconds", Get<&Fields::ms, false>},
    {"getTime", GetTime},
    {"valueOf", GetTime},
    {"getTimezoneOffset", GetTimezoneOffset},
    {"toString", ToStringMethod},
    {"setFullYear", Set<kYear, 3, true>},
    {"setYear", SetYear},
    {"setMonth", Set<kMonth, 2, true>},
    {"setDate", Set<kDate, 1, true>},
    {"setHours", Set<kHours, 4, true>},
    {"setMinutes", Set<kMinutes, 3, true>},
    {"setSeconds", Set<kSeconds, 2, true>},
    {"setMilliseconds", Set<kMs, 1, true>},
    {"setUTCFullYear", Set<kYear, 3, false>},
    {"setUTCMonth", Set<kMonth, 2, false>},
    {"setUTCDate", Set<kDate, 1, false>},
    {"setUTCHours", Set<kHours, 4, false>},
    {"setUTCMinutes", Set<kMinutes, 3, false>},
    {"setUTCSeconds", Set<kSeconds, 2, false>},
    {"setUTCMilliseconds", Set<kMs, 1, false>},
    {"setTime", SetTime},
};

}  // namespace

void InstallDateBuiltins(Vm& vm) {
  Object* proto = vm.NewObject();
  // DateCall serves calls without new, and DateConstruct serves construction.
  Object* constructor = vm.NewNativeFunction(DateCall, DateConstruct);
  constructor->Define("prototype", Value::Obj(proto), kDontEnum | kDontDelete | kReadOnly);
  proto->Define("constructor", Value::Obj(constructor), kDontEnum);
  for (const Method& m : kMethods) DefineMethod(vm, proto, m.name, m.fn);
  // UTC lives on the constructor, not on the prototype.
  DefineMethod(vm, constructor, "UTC", DateUtc);
  vm.global->Define("Date", Value::Obj(constructor), kDontEnum);
}

}  // namespace vantrel::player
