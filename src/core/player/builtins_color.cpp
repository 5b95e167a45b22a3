// Color (SWF 5 and later) and flash.geom's ColorTransform, Transform and Matrix (SWF 8).
#include <cmath>

#include "core/player/vm.h"

namespace vantrel::player {
namespace {

// Where Color and Transform objects keep the clip they act on.
constexpr const char* kTargetSlot = "__target";

// The slot holds whatever the constructor received. A clip object is used as it is, any other
// object or null/undefined gives null, and anything else is a path resolved from the root on every
// call, so the path is looked up again each time.
Object* TargetClip(Vm& vm, const Value& self) {
  if (!self.IsObject()) return nullptr;
  Value target = vm.GetMember(self, kTargetSlot);
  if (target.IsObject()) return target.object->clip ? target.object : nullptr;
  if (target.IsUndefined() || target.IsNull()) return nullptr;
  Object* clip = vm.ResolveTargetPath(vm.root, vm.ToString(target));
  return clip && clip->clip ? clip : nullptr;
}

// Undefined, or a value that converts to NaN or Infinity (such as "abc"), keeps the fallback.
double Field(Vm& vm, const Value& object, const char* name, double fallback) {
  Value value = vm.GetMember(object, name);
  if (value.IsUndefined()) return fallback;
  double number = vm.ToNumber(value);
  return std::isfinite(number) ? number : fallback;
}

// Any change made through these classes also sets colorTransformedByScript.
void SetColors(Object* clip, const ColorTransform& colors) {
  clip->clip->colorTransform = colors;
  clip->clip->colorTransformedByScript = true;
}

Value ColorConstruct(Vm& vm, Value self, std::span<const Value> args) {
  // The argument is stored without checks; TargetClip interprets it later on each call.
  if (self.IsObject()) self.object->Define(kTargetSlot, Arg(args, 0), kDontEnum);
  return Value();
}

// setRGB(0xRRGGBB): every pixel of the clip takes that colour; its alpha stays.
Value SetRgb(Vm& vm, Value self, std::span<const Value> args) {
  Object* clip = TargetClip(vm, self);
  if (!clip || args.empty()) return Value();
  // Example: 0xFF8000 gives red 255, green 128, blue 0 offsets with the multipliers zeroed, so the
  // clip's own colours vanish while the alpha multiplier and offset are kept.
  uint32_t rgb = static_cast<uint32_t>(ToInt32(vm.ToNumber(args[0])));
  ColorTransform colors = clip->clip->colorTransform;
  colors.mulR = colors.mulG = colors.mulB = 0;
  colors.addR = (rgb >> 16) & 0xFF;
  colors.addG = (rgb >> 8) & 0xFF;
  colors.addB = rgb & 0xFF;
  SetColors(clip, colors);
  return Value();
}

Value GetRgb(Vm& vm, Value self, std::span<const Value>) {
  Object* clip = TargetClip(vm, self);
  if (!clip) return Value();
  const ColorTransform& c = clip->clip->colorTransform;
  // Each offset is truncated and masked to a byte, so an offset of 300 reads as 44 and -1 reads as
  // 255.
  auto channel = [](double add) { return static_cast<int>(add) & 0xFF; };
  return Value::Num((channel(c.addR) << 16) | (channel(c.addG) << 8) | channel(c.addB));
}

// setTransform({ra, rb, ga, gb, ba, bb, aa, ab}): multipliers in percent, offsets added; fields
// left out keep their value.
Value SetTransform(Vm& vm, Value self, std::span<const Value> args) {
  Object* clip = TargetClip(vm, self);
  if (!clip || args.empty() || !args[0].IsObject()) return Value();
  const Value& t = args[0];
  ColorTransform colors = clip->clip->colorTransform;
  // Scripts give multipliers in percent and they are stored as fractions, so ra 50 becomes 0.5;
  // the fallback is scaled up to percent so that a missing field keeps its value.
  colors.mulR = Field(vm, t, "ra", colors.mulR * 100) / 100;
  colors.mulG = Field(vm, t, "ga", colors.mulG * 100) / 100;
  colors.mulB = Field(vm, t, "ba", colors.mulB * 100) / 100;
  colors.mulA = Field(vm, t, "aa", colors.mulA * 100) / 100;
  colors.addR = Field(vm, t, "rb", colors.addR);
  colors.addG = Field(vm, t, "gb", colors.addG);
  colors.addB = Field(vm, t, "bb", colors.addB);
  colors.addA = Field(vm, t, "ab", colors.addA);
  SetColors(clip, colors);
  return Value();
}

Value GetTransform(Vm& vm, Value self, std::span<const Value>) {
  Object* clip = TargetClip(vm, self);
  if (!clip) return Value();
  const ColorTransform& c = clip->clip->colorTransform;
  Object* result = vm.NewObject();
  // The multipliers are reported in percent, the same scale setTransform reads.
  const std::pair<const char*, double> fields[] = {
      {"ra", c.mulR * 100}, {"rb", c.addR}, {"ga", c.mulG * 100}, {"gb", c.addG},
      {"ba", c.mulB * 100}, {"bb", c.addB}, {"aa", c.mulA * 100}, {"ab", c.addA}};
  for (const auto& [name, value] : fields) vm.PutProperty(result, name, Value::Num(value));
  return Value::Obj(result);
}

// flash.geom.ColorTransform(redMultiplier, greenMultiplier, blueMultiplier, alphaMultiplier,
// redOffset, greenOffset, blueOffset, alphaOffset), fields of a plain object.
constexpr const char* kColorFields[] = {"redMultiplier",   "greenMultiplier", "blueMultiplier",
                                        "alphaMultiplier", "redOffset",       "greenOffset",
                                        "blueOffset",      "alphaOffset"};

// Unlike Color's getTransform, these fields carry multipliers as fractions, not percent.
void PutColorFields(Vm& vm, Object* object, const ColorTransform& c) {
  const double values[] = {c.mulR, c.mulG, c.mulB, c.mulA, c.addR, c.addG, c.addB, c.addA};
  for (size_t i = 0; i < 8; ++i) vm.PutProperty(object, kColorFields[i], Value::Num(values[i]));
}

Value ColorTransformConstruct(Vm& vm, Value self, std::span<const Value> args) {
  if (!self.IsObject()) return Value();
  ColorTransform colors;
  double* fields[] = {&colors.mulR, &colors.mulG, &colors.mulB, &colors.mulA,
                      &colors.addR, &colors.addG, &colors.addB, &colors.addA};
  // Missing or non-finite arguments keep the default ColorTransform value for their field.
  for (size_t i = 0; i < 8 && i < args.size(); ++i) {
    double value = vm.ToNumber(args[i]);
    if (std::isfinite(value)) *fields[i] = value;
  }
  // The values become plain properties of the new object, and SetColorTransform later reads them
  // back by name.
  PutColorFields(vm, self.object, colors);
  return Value();
}

Value TransformConstruct(Vm& vm, Value self, std::span<const Value> args) {
  if (self.IsObject()) self.object->Define(kTargetSlot, Arg(args, 0), kDontEnum);
  return Value();
}

Value GetColorTransform(Vm& vm, Value self, std::span<const Value>) {
  Object* clip = TargetClip(vm, self);
  if (!clip) return Value();
  Object* result = vm.NewObject();
  PutColorFields(vm, result, clip->clip->colorTransform);
  return Value::Obj(result);
}

Value SetColorTransform(Vm& vm, Value self, std::span<const Value> args) {
  Object* clip = TargetClip(vm, self);
  if (!clip || args.empty() || !args[0].IsObject()) return Value();
  // This starts from a default ColorTransform, not from the clip's current one, so fields missing
  // from the assigned object return to their defaults.
  ColorTransform colors;
  double* fields[] = {&colors.mulR, &colors.mulG, &colors.mulB, &colors.mulA,
                      &colors.addR, &colors.addG, &colors.addB, &colors.addA};
  for (size_t i = 0; i < 8; ++i) *fields[i] = Field(vm, args[0], kColorFields[i], *fields[i]);
  SetColors(clip, colors);
  return Value();
}

// flash.geom.Matrix(a, b, c, d, tx, ty), the identity when left out.
Value MatrixConstruct(Vm& vm, Value self, std::span<const Value> args) {
  if (!self.IsObject()) return Value();
  const char* names[] = {"a", "b", "c", "d", "tx", "ty"};
  const double identity[] = {1, 0, 0, 1, 0, 0};
  for (size_t i = 0; i < 6; ++i)
    vm.PutProperty(self.object, names[i], i < args.size() ? args[i] : Value::Num(identity[i]));
  return Value();
}

// createGradientBox(width, height, rotation, tx, ty): the matrix that fits the gradient square
// to the box.
Value CreateGradientBox(Vm& vm, Value self, std::span<const Value> args) {
  if (!self.IsObject()) return Value();
  auto number = [&](size_t i) {
    double value = i < args.size() ? vm.ToNumber(args[i]) : 0;
    return std::isfinite(value) ? value : 0;
  };
  // Rotation is in radians, and a missing or non-finite argument counts as 0.
  double w = number(0) / 1638.4, h = number(1) / 1638.4, r = number(2);
  const std::pair<const char*, double> fields[] = {{"a", std::cos(r) * w},
                                                   {"b", std::sin(r) * h},
                                                   {"c", -std::sin(r) * w},
                                                   {"d", std::cos(r) * h},
                                                   {"tx", number(3) + number(0) / 2},
                                                   {"ty", number(4) + number(1) / 2}};
  for (const auto& [name, value] : fields) vm.PutProperty(self.object, name, Value::Num(value));
  return Value();
}

void InstallGeom(Vm& vm) {
  Object* flash = vm.NewObject();
  Object* geom = vm.NewObject();
  flash->Define("geom", Value::Obj(geom), kDontEnum);
  vm.global->Define("flash", Value::Obj(flash), kDontEnum);

  geom->Define("ColorTransform", Value::Obj(NewClass(vm, ColorTransformConstruct)), kDontEnum);

  Object* transform = NewClass(vm, TransformConstruct);
  Object* transformProto = ProtoOf(transform);
  // colorTransform is an accessor on the Transform prototype: the property is defined first and
  // then fetched so its getter and setter can be attached. Each read builds a fresh object, so
  // changing that object alters the clip only once it is assigned back.
  transformProto->Define("colorTransform", Value(), kDontEnum);
  Property* colorTransform = transformProto->FindOwn("colorTransform", true);
  colorTransform->getter = vm.NewNativeFunction(GetColorTransform);
  colorTransform->setter = vm.NewNativeFunction(SetColorTransform);
  geom->Define("Transform", Value::Obj(transform), kDontEnum);

  Object* matrix = NewClass(vm, MatrixConstruct);
  DefineMethod(vm, ProtoOf(matrix), "createGradientBox", CreateGradientBox);
  geom->Define("Matrix", Value::Obj(matrix), kDontEnum);
}

}  // namespace

void InstallColorBuiltins(Vm& vm) {
  Object* color = NewClass(vm, ColorConstruct);
  Object* proto = ProtoOf(color);
  DefineMethod(vm, proto, "setRGB", SetRgb);
  DefineMethod(vm, proto, "getRGB", GetRgb);
  DefineMethod(vm, proto, "setTransform", SetTransform);
  DefineMethod(vm, proto, "getTransform", GetTransform);
  vm.global->Define("Color", Value::Obj(color), kDontEnum);
  // flash.geom is installed only for version 8 and later.
  if (vm.version >= 8) InstallGeom(vm);
}

}  // namespace vantrel::player
