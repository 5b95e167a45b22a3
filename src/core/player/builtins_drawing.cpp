// The drawing methods of movie clips (SWF 6 and later) and setMask.
#include <algorithm>
#include <cmath>

#include "core/player/drawing.h"
#include "core/player/vm.h"
#include "core/render/bitmap_surface.h"

namespace vantrel::player {
namespace {

constexpr double kTwips = 20;
constexpr size_t kMaxGradientStops = 15;
constexpr double kGradientBoxPixels = 1638.4;  // the gradient square's side in pixels at scale 1

Object* ClipOf(const Value& self) {
  return self.IsObject() && self.object->clip ? self.object : nullptr;
}

Drawing& DrawingOf(Object* clip) {
  auto& drawing = clip->clip->drawing;
  if (!drawing) drawing = std::make_shared<Drawing>();
  return *drawing;
}

// 0xRRGGBB and an alpha in percent (100 when left out) as a colour.
render::Argb ColorArg(Vm& vm, const Value& rgb, const Value& alpha) {
  uint32_t color = static_cast<uint32_t>(ToInt32(vm.ToNumber(rgb))) & 0xFFFFFF;
  double percent = alpha.IsUndefined() ? 100 : vm.ToNumber(alpha);
  if (std::isnan(percent)) percent = 0;
  uint32_t a = static_cast<uint32_t>(std::clamp(percent, 0.0, 100.0) * 255 / 100 + 0.5);
  return (a << 24) | color;
}

double Number(Vm& vm, Object* object, const char* name) {
  double value = vm.ToNumber(vm.GetMember(Value::Obj(object), name));
  return std::isfinite(value) ? value : 0;
}

// The gradient's matrix as the three forms give it: {matrixType: "box", x, y, w, h, r}, a
// flash.geom.Matrix {a, b, c, d, tx, ty} in pixels for the 1638.4-pixel gradient square, or
// the 3x3 form {a, b, d, e, g, h} for a unit square.
Matrix GradientMatrix(Vm& vm, const Value& value) {
  Matrix m;
  if (!value.IsObject()) return m;
  Object* object = value.object;
  if (vm.ToString(vm.GetMember(value, "matrixType")) == "box") {
    double w = Number(vm, object, "w"), h = Number(vm, object, "h"), r = Number(vm, object, "r");
    m.scaleX = std::cos(r) * w / kGradientBoxPixels;
    m.rotate0 = std::sin(r) * h / kGradientBoxPixels;
    m.rotate1 = -std::sin(r) * w / kGradientBoxPixels;
    m.scaleY = std::cos(r) * h / kGradientBoxPixels;
    m.translateX = (Number(vm, object, "x") + w / 2) * kTwips;
    m.translateY = (Number(vm, object, "y") + h / 2) * kTwips;
    return m;
  }
  if (!vm.GetMember(value, "tx").IsUndefined()) {
    m.scaleX = Number(vm, object, "a");
    m.rotate0 = Number(vm, object, "b");
    m.rotate1 = Number(vm, object, "c");
    m.scaleY = Number(vm, object, "d");
    m.translateX = Number(vm, object, "tx") * kTwips;
    m.translateY = Number(vm, object, "ty") * kTwips;
    return m;
  }
  double unit = kTwips / 32768;
  m.scaleX = Number(vm, object, "a") * unit;
  m.rotate0 = Number(vm, object, "b") * unit;
  m.rotate1 = Number(vm, object, "d") * unit;
  m.scaleY = Number(vm, object, "e") * unit;
  m.translateX = Number(vm, object, "g") * kTwips;
  m.translateY = Number(vm, object, "h") * kTwips;
  return m;
}

size_t LengthOf(Vm& vm, const Value& array) {
  if (!array.IsObject()) return 0;
  double length = vm.ToNumber(vm.GetMember(array, "length"));
  return std::isfinite(length) && length > 0 ? static_cast<size_t>(std::min(length, 1e6)) : 0;
}

Value Item(Vm& vm, const Value& array, size_t index) {
  return vm.GetMember(array, std::to_string(index));
}

render::Spread SpreadArg(Vm& vm, const Value& value) {
  std::string name = vm.ToString(value);
  if (name == "reflect") return render::Spread::Reflect;
  if (name == "repeat") return render::Spread::Repeat;
  return render::Spread::Pad;
}

// A gradient colour: numbers only (anything else is black), alpha in percent.
render::Argb StopColor(Vm& vm, const Value& rgb, const Value& alpha) {
  uint32_t color = rgb.IsNumber() ? static_cast<uint32_t>(ToInt32(rgb.number)) & 0xFFFFFF : 0;
  double percent = vm.ToNumber(alpha);
  if (std::isnan(percent)) percent = 0;
  return (static_cast<uint32_t>(std::clamp(percent, 0.0, 100.0) * 255 / 100 + 0.5) << 24) | color;
}

// beginGradientFill(type, colors, alphas, ratios, matrix[, spread, interpolation, focal]).
// A call the player would not draw (an unknown type, no matrix, arrays of different lengths, a
// ratio outside 0..255) ends the fill instead; empty arrays fill black.
bool GradientFill(Vm& vm, std::span<const Value> args, render::FillStyle& fill) {
  std::string type = vm.ToString(Arg(args, 0));
  if (type == "linear")
    fill.kind = render::FillKind::Linear;
  else if (type == "radial")
    fill.kind = Arg(args, 7).IsUndefined() ? render::FillKind::Radial : render::FillKind::Focal;
  else
    return false;
  const Value& colors = Arg(args, 1);
  const Value& alphas = Arg(args, 2);
  const Value& ratios = Arg(args, 3);
  size_t count = LengthOf(vm, colors);
  if (!Arg(args, 4).IsObject() || count != LengthOf(vm, alphas) || count != LengthOf(vm, ratios))
    return false;
  if (count == 0) {
    fill.kind = render::FillKind::Solid;
    fill.color = 0xFF000000;
    return true;
  }
  count = std::min(count, kMaxGradientStops);
  for (size_t i = 0; i < count; ++i) {
    render::GradientStop stop;
    stop.color = StopColor(vm, Item(vm, colors, i), Item(vm, alphas, i));
    double ratio = vm.ToNumber(Item(vm, ratios, i));
    if (ratio < 0 || ratio >= 256) return false;
    stop.ratio = std::isnan(ratio) ? 0 : static_cast<int>(ratio);
    fill.gradient.stops.push_back(stop);
  }
  fill.matrix = GradientMatrix(vm, Arg(args, 4));
  fill.gradient.spread = SpreadArg(vm, Arg(args, 5));
  fill.gradient.linearRgb = vm.ToString(Arg(args, 6)) == "linearRGB";
  if (fill.kind == render::FillKind::Focal)
    fill.gradient.focal = std::clamp(vm.ToNumber(Arg(args, 7)), -1.0, 1.0);
  return true;
}

Value BeginFill(Vm& vm, Value self, std::span<const Value> args) {
  Object* clip = ClipOf(self);
  if (!clip) return Value();
  if (args.empty() || args[0].IsUndefined()) {
    DrawingOf(clip).EndFill();
    return Value();
  }
  render::FillStyle fill;
  fill.color = ColorArg(vm, args[0], Arg(args, 1));
  DrawingOf(clip).BeginFill(fill);
  return Value();
}

Value BeginGradientFill(Vm& vm, Value self, std::span<const Value> args) {
  Object* clip = ClipOf(self);
  if (!clip) return Value();
  render::FillStyle fill;
  if (GradientFill(vm, args, fill))
    DrawingOf(clip).BeginFill(fill);
  else
    DrawingOf(clip).EndFill();
  return Value();
}

// beginBitmapFill(bitmap[, matrix, repeat = true, smoothing = false]): the BitmapData's
// pixels as they are whenever the clip is drawn; the matrix maps them to the clip in pixels.
// Anything but a usable BitmapData ends the fill.
Value BeginBitmapFill(Vm& vm, Value self, std::span<const Value> args) {
  Object* clip = ClipOf(self);
  if (!clip) return Value();
  const Value& bitmap = Arg(args, 0);
  if (!bitmap.IsObject() || !bitmap.object->bitmap || bitmap.object->bitmap->Disposed()) {
    DrawingOf(clip).EndFill();
    return Value();
  }
  render::FillStyle fill;
  fill.kind = render::FillKind::Bitmap;
  fill.surface = bitmap.object->bitmap;
  const Value& matrix = Arg(args, 1);
  if (matrix.IsObject()) {
    fill.matrix = {
        Number(vm, matrix.object, "a") * kTwips,  Number(vm, matrix.object, "d") * kTwips,
        Number(vm, matrix.object, "b") * kTwips,  Number(vm, matrix.object, "c") * kTwips,
        Number(vm, matrix.object, "tx") * kTwips, Number(vm, matrix.object, "ty") * kTwips};
  } else {
    fill.matrix.scaleX = fill.matrix.scaleY = kTwips;
  }
  fill.repeat = args.size() < 3 || vm.ToBoolean(args[2]);
  fill.smooth = vm.ToBoolean(Arg(args, 3));
  DrawingOf(clip).BeginFill(fill);
  return Value();
}

render::Cap CapArg(Vm& vm, const Value& value) {
  std::string name = vm.ToString(value);
  if (name == "none") return render::Cap::None;
  if (name == "square") return render::Cap::Square;
  return render::Cap::Round;
}

// lineStyle(thickness, rgb, alpha, pixelHinting, noScale, capsStyle, jointStyle, miterLimit);
// without a thickness, lines are no longer drawn.
Value LineStyle(Vm& vm, Value self, std::span<const Value> args) {
  Object* clip = ClipOf(self);
  if (!clip) return Value();
  double thickness = args.empty() ? NAN : vm.ToNumber(args[0]);
  if (std::isnan(thickness)) {
    DrawingOf(clip).ClearLine();
    return Value();
  }
  render::LineStyle line;
  line.width = std::clamp(thickness, 0.0, 255.0) * kTwips;
  line.color = ColorArg(vm, Arg(args, 1), Arg(args, 2));
  std::string noScale = vm.ToString(Arg(args, 4));
  line.noHScale = noScale == "none" || noScale == "horizontal";
  line.noVScale = noScale == "none" || noScale == "vertical";
  line.startCap = line.endCap = CapArg(vm, Arg(args, 5));
  std::string join = vm.ToString(Arg(args, 6));
  line.join = join == "bevel"   ? render::Join::Bevel
              : join == "miter" ? render::Join::Miter
                                : render::Join::Round;
  double limit = vm.ToNumber(Arg(args, 7));
  line.miterLimit = std::isnan(limit) ? 3 : std::clamp(limit, 1.0, 255.0);
  DrawingOf(clip).SetLine(line);
  return Value();
}

// A point from two pixel arguments; a missing or unusable one makes the call do nothing.
bool PointArg(Vm& vm, std::span<const Value> args, size_t first, render::Point& point) {
  if (args.size() < first + 2) return false;
  double x = vm.ToNumber(args[first]), y = vm.ToNumber(args[first + 1]);
  if (!std::isfinite(x) || !std::isfinite(y)) return false;
  point = {x * kTwips, y * kTwips};
  return true;
}

Value MoveTo(Vm& vm, Value self, std::span<const Value> args) {
  render::Point to;
  if (Object* clip = ClipOf(self); clip && PointArg(vm, args, 0, to)) DrawingOf(clip).MoveTo(to);
  return Value();
}

Value LineTo(Vm& vm, Value self, std::span<const Value> args) {
  render::Point to;
  if (Object* clip = ClipOf(self); clip && PointArg(vm, args, 0, to)) DrawingOf(clip).LineTo(to);
  return Value();
}

Value CurveTo(Vm& vm, Value self, std::span<const Value> args) {
  render::Point control, to;
  Object* clip = ClipOf(self);
  if (clip && PointArg(vm, args, 0, control) && PointArg(vm, args, 2, to))
    DrawingOf(clip).CurveTo(control, to);
  return Value();
}

Value EndFill(Vm&, Value self, std::span<const Value>) {
  if (Object* clip = ClipOf(self)) DrawingOf(clip).EndFill();
  return Value();
}

Value Clear(Vm&, Value self, std::span<const Value>) {
  if (Object* clip = ClipOf(self)) DrawingOf(clip).Clear();
  return Value();
}

void Unmask(Object* clip) {
  ClipState& state = *clip->clip;
  if (state.mask && state.mask->clip && state.mask->clip->maskOf == clip)
    state.mask->clip->maskOf = nullptr;
  state.mask = nullptr;
}

// setMask(clip) shows this clip only through the other's shapes; setMask(null) ends that. A
// clip layer taken as a mask stops masking the depths above it for good.
Value SetMask(Vm&, Value self, std::span<const Value> args) {
  Object* clip = ClipOf(self);
  if (!clip) return Value::Bool(false);
  Unmask(clip);
  Object* mask = args.empty() ? nullptr : ClipOf(args[0]);
  if (!mask || mask == clip) return Value::Bool(true);
  if (mask->clip->maskOf) Unmask(mask->clip->maskOf);
  mask->clip->maskOf = clip;
  mask->clip->clipLayer = false;
  mask->clip->maskedByScript = true;
  clip->clip->mask = mask;
  return Value::Bool(true);
}

}  // namespace

void InstallDrawingBuiltins(Vm& vm) {
  if (vm.version < 6) return;
  struct Method {
    const char* name;
    NativeFn fn;
  };
  for (const Method& m : {Method{"beginFill", BeginFill},
                          {"beginGradientFill", BeginGradientFill},
                          {"beginBitmapFill", BeginBitmapFill},
                          {"lineStyle", LineStyle},
                          {"moveTo", MoveTo},
                          {"lineTo", LineTo},
                          {"curveTo", CurveTo},
                          {"endFill", EndFill},
                          {"clear", Clear},
                          {"setMask", SetMask}})
    DefineMethod(vm, vm.clipProto, m.name, m.fn);
}

}  // namespace vantrel::player
