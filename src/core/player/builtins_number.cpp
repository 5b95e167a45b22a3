/*
 * Installs Number, Boolean and Math as globals. Called as functions, Number and Boolean only
 * convert their argument. With new, they mark the new object with a kind and store its primitive;
 * the prototype methods read that primitive back through NumberOf and BoolOf, and convert any
 * other this directly. Math functions convert their arguments, and a missing one becomes NaN.
 */
#include <cmath>
#include <limits>
#include <random>

#include "core/player/vm.h"

namespace vantrel::player {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A Number object gives its stored primitive; any other this, including a plain object, is
// converted as it stands.
double NumberOf(Vm& vm, const Value& thisValue) {
  if (thisValue.IsObject() && thisValue.object->kind == ObjectKind::Number)
    return vm.ToNumber(thisValue.object->primitive);
  return vm.ToNumber(thisValue);
}

// Number() with no argument is 0, not NaN.
Value NumberCall(Vm& vm, Value, std::span<const Value> args) {
  return Value::Num(args.empty() ? 0 : vm.ToNumber(args[0]));
}

// A non-object this is returned unchanged and gets no primitive.
Value NumberConstruct(Vm& vm, Value thisValue, std::span<const Value> args) {
  if (thisValue.IsObject()) {
    thisValue.object->kind = ObjectKind::Number;
    thisValue.object->primitive = NumberCall(vm, Value(), args);
  }
  return thisValue;
}

Value NumberToStringMethod(Vm& vm, Value thisValue, std::span<const Value> args) {
  // A missing or undefined radix means 10; anything else goes through ToInt32 first.
  int radix = args.empty() || args[0].IsUndefined() ? 10 : ToInt32(vm.ToNumber(args[0]));
  return Value::Str(NumberToRadixString(NumberOf(vm, thisValue), radix));
}

Value NumberValueOf(Vm& vm, Value thisValue, std::span<const Value>) {
  return Value::Num(NumberOf(vm, thisValue));
}

bool BoolOf(Vm& vm, const Value& thisValue) {
  if (thisValue.IsObject() && thisValue.object->kind == ObjectKind::Boolean)
    return vm.ToBoolean(thisValue.object->primitive);
  return vm.ToBoolean(thisValue);
}

Value BooleanCall(Vm& vm, Value, std::span<const Value> args) {
  // With no argument, Boolean() returns undefined, while new Boolean() stores false.
  if (args.empty()) return Value();
  return Value::Bool(vm.ToBoolean(args[0]));
}

Value BooleanConstruct(Vm& vm, Value thisValue, std::span<const Value> args) {
  if (thisValue.IsObject()) {
    thisValue.object->kind = ObjectKind::Boolean;
    thisValue.object->primitive = Value::Bool(!args.empty() && vm.ToBoolean(args[0]));
  }
  return thisValue;
}

Value BooleanToString(Vm& vm, Value thisValue, std::span<const Value>) {
  return Value::Str(BoolOf(vm, thisValue) ? "true" : "false");
}

Value BooleanValueOf(Vm& vm, Value thisValue, std::span<const Value>) {
  return Value::Bool(BoolOf(vm, thisValue));
}

double NumArg(Vm& vm, std::span<const Value> args, size_t index) {
  // A missing argument is NaN, so Math.sqrt() and Math.pow(2) give NaN.
  return index < args.size() ? vm.ToNumber(args[index]) : kNaN;
}

template <double (*F)(double)>
Value Unary(Vm& vm, Value, std::span<const Value> args) {
  return Value::Num(F(NumArg(vm, args, 0)));
}

double Abs(double x) {
  return std::fabs(x);
}
double Acos(double x) {
  return std::acos(x);
}
double Asin(double x) {
  return std::asin(x);
}
double Atan(double x) {
  return std::atan(x);
}
double Ceil(double x) {
  return std::ceil(x);
}
double Cos(double x) {
  return std::cos(x);
}
double Exp(double x) {
  return std::exp(x);
}
double Floor(double x) {
  return std::floor(x);
}
double Log(double x) {
  return std::log(x);
}
// Halves round upward: 2.5 gives 3 and -2.5 gives -2.
double Round(double x) {
  return std::floor(x + 0.5);
}
double Sin(double x) {
  return std::sin(x);
}
double Sqrt(double x) {
  return std::sqrt(x);
}
double Tan(double x) {
  return std::tan(x);
}

Value Atan2(Vm& vm, Value, std::span<const Value> args) {
  return Value::Num(std::atan2(NumArg(vm, args, 0), NumArg(vm, args, 1)));
}

Value Pow(Vm& vm, Value, std::span<const Value> args) {
  return Value::Num(std::pow(NumArg(vm, args, 0), NumArg(vm, args, 1)));
}

Value MinMax(Vm& vm, std::span<const Value> args, bool max) {
  double result =
      max ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
  // With any argument at all, the loop runs at least twice, so a single argument is also compared
  // with Arg(args, 1). Math.max(3, 7) goes from -Infinity to 3 to 7. With no arguments, the
  // starting infinity is returned, and the first NaN returns NaN at once.
  for (size_t i = 0; i < args.size() || (i < 2 && !args.empty()); ++i) {
    double x = vm.ToNumber(Arg(args, i));
    if (std::isnan(x)) return Value::Num(kNaN);
    if (max ? x > result : x < result) result = x;
  }
  return Value::Num(result);
}

Value Max(Vm& vm, Value, std::span<const Value> args) {
  return MinMax(vm, args, true);
}
Value Min(Vm& vm, Value, std::span<const Value> args) {
  return MinMax(vm, args, false);
}

Value RandomValue(Vm&, Value, std::span<const Value>) {
  // Seeded once, on the first call, and shared by every Vm in the process.
  static std::mt19937_64 generator(std::random_device{}());
  // The result lies in [0, 1), never 1.
  return Value::Num(std::uniform_real_distribution<double>(0.0, 1.0)(generator));
}

void InstallMath(Vm& vm) {
  Object* math = vm.NewObject();
  struct Method {
    const char* name;
    NativeFn fn;
  };
  for (const Method& m : {Method{"abs", Unary<Abs>},
                          {"acos", Unary<Acos>},
                          {"asin", Unary<Asin>},
                          {"atan", Unary<Atan>},
                          {"ceil", Unary<Ceil>},
                          {"cos", Unary<Cos>},
                          {"exp", Unary<Exp>},
                          {"floor", Unary<Floor>},
                          {"log", Unary<Log>},
                          {"round", Unary<Round>},
                          {"sin", Unary<Sin>},
                          {"sqrt", Unary<Sqrt>},
                          {"tan", Unary<Tan>},
                          {"atan2", Atan2},
                          {"pow", Pow},
                          {"max", Max},
                          {"min", Min},
                          {"random", RandomValue}})
    DefineMethod(vm, math, m.name, m.fn);
  struct Constant {
    const char* name;
    double value;
  };
  // Fixed like Key's constants: not enumerable, deletable or writable.
  for (const Constant& c : {Constant{"E", 2.718281828459045},
                            {"LN10", 2.302585092994046},
                            {"LN2", 0.6931471805599453},
                            {"LOG10E", 0.4342944819032518},
                            {"LOG2E", 1.442695040888963387},
                            {"PI", 3.141592653589793},
                            {"SQRT1_2", 0.7071067811865476},
                            {"SQRT2", 1.4142135623730951}})
    math->Define(c.name, Value::Num(c.value), kDontEnum | kDontDelete | kReadOnly);
  vm.global->Define("Math", Value::Obj(math), kDontEnum);
}

}  // namespace

void InstallNumberBuiltins(Vm& vm) {
  // The flags shared by prototype links and constants that scripts must not change or enumerate.
  constexpr uint8_t kFixed = kDontEnum | kDontDelete | kReadOnly;
  vm.numberProto = vm.NewObject();
  Object* number = vm.NewNativeFunction(NumberCall, NumberConstruct);
  number->Define("prototype", Value::Obj(vm.numberProto), kFixed);
  vm.numberProto->Define("constructor", Value::Obj(number), kDontEnum);
  DefineMethod(vm, vm.numberProto, "toString", NumberToStringMethod);
  DefineMethod(vm, vm.numberProto, "valueOf", NumberValueOf);
  number->Define("MAX_VALUE", Value::Num(std::numeric_limits<double>::max()), kFixed);
  // The smallest positive denormal, not the smallest normal double.
  number->Define("MIN_VALUE", Value::Num(std::numeric_limits<double>::denorm_min()), kFixed);
  number->Define("NaN", Value::Num(kNaN), kFixed);
  number->Define("NEGATIVE_INFINITY", Value::Num(-std::numeric_limits<double>::infinity()), kFixed);
  number->Define("POSITIVE_INFINITY", Value::Num(std::numeric_limits<double>::infinity()), kFixed);
  vm.global->Define("Number", Value::Obj(number), kDontEnum);

  vm.booleanProto = vm.NewObject();
  Object* boolean = vm.NewNativeFunction(BooleanCall, BooleanConstruct);
  boolean->Define("prototype", Value::Obj(vm.booleanProto), kFixed);
  vm.booleanProto->Define("constructor", Value::Obj(boolean), kDontEnum);
  DefineMethod(vm, vm.booleanProto, "toString", BooleanToString);
  DefineMethod(vm, vm.booleanProto, "valueOf", BooleanValueOf);
  vm.global->Define("Boolean", Value::Obj(boolean), kDontEnum);
  InstallMath(vm);
}

}  // namespace vantrel::player
