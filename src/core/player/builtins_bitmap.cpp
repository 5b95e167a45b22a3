// flash.display.BitmapData (SWF 8), MovieClip.attachBitmap and blendMode, and flash.geom's
// Point and Rectangle.
#include <algorithm>
#include <cmath>

#include "core/player/vm.h"
#include "core/render/bitmap_surface.h"
#include "core/render/library.h"
#include "core/stage_view/surface_drawing.h"

namespace vantrel::player {
namespace {

using render::BitmapSurface;
using render::IntRect;

// Pixel coordinates and sizes are whole numbers: fractions are cut off, NaN is 0.
int Whole(Vm& vm, const Value& value) {
  // Infinities also give 0, and the clamp to ±1e9 keeps the cast to int in range. For example, 3.9
  // gives 3, -2.5 gives -2 and 5e12 gives 1000000000.
  double number = vm.ToNumber(value);
  if (!std::isfinite(number)) return 0;
  return static_cast<int>(std::clamp(std::trunc(number), -1e9, 1e9));
}

int WholeField(Vm& vm, const Value& object, const char* name) {
  // The field is read through the VM, so getters and prototypes take part.
  return Whole(vm, vm.GetMember(object, name));
}

// A rectangle {x, y, width, height}; a negative size covers nothing.
IntRect RectArg(Vm& vm, const Value& value) {
  if (!value.IsObject()) return {};
  int x = WholeField(vm, value, "x"), y = WholeField(vm, value, "y");
  int width = WholeField(vm, value, "width"), height = WholeField(vm, value, "height");
  // The rectangle is built from its corners. x=2, y=3, width=10, height=-5 gives corners (2,3) and
  // (12,3), which cover no rows.
  return {x, y, x + std::max(width, 0), y + std::max(height, 0)};
}

uint32_t ColorArg(Vm& vm, const Value& value) {
  // ToInt32 followed by the unsigned cast means -1 becomes 0xFFFFFFFF, and colour numbers above
  // 2^31 keep their bits.
  return static_cast<uint32_t>(ToInt32(vm.ToNumber(value)));
}

BitmapSurface* SurfaceOf(const Value& value) {
  // Any object may carry a surface. Unlike Live, this also returns disposed ones.
  return value.IsObject() ? value.object->bitmap.get() : nullptr;
}

// The surface of a BitmapData still usable; null for anything else.
BitmapSurface* Live(const Value& value) {
  BitmapSurface* surface = SurfaceOf(value);
  return surface && !surface->Disposed() ? surface : nullptr;
}

Object* NewBitmapData(Vm& vm, std::shared_ptr<BitmapSurface> surface) {
  // Objects made here get BitmapData's prototype, and with it its getters and methods. The object
  // shares ownership of the surface it is given.
  Object* object = vm.NewObject(vm.bitmapDataProto);
  object->bitmap = std::move(surface);
  return object;
}

// new BitmapData(width, height[, transparent = true, fillColor = 0xFFFFFFFF]). A size outside
// 1..2880 gives an object without pixels, which behaves as a disposed one.
Value Construct(Vm& vm, Value self, std::span<const Value> args) {
  if (!self.IsObject()) return Value();
  int width = Whole(vm, Arg(args, 0)), height = Whole(vm, Arg(args, 1));
  // Transparent is true unless a third argument is given and is falsy. The fill is 0xFFFFFFFF only
  // when no fourth argument is given.
  bool transparent = args.size() < 3 || vm.ToBoolean(args[2]);
  uint32_t fill = args.size() < 4 ? 0xFFFFFFFFu : ColorArg(vm, args[3]);
  // Any surface the object already had is replaced.
  self.object->bitmap = std::make_shared<BitmapSurface>(width, height, transparent, fill);
  return Value();
}

Value NewRectangle(Vm& vm, const IntRect& rect);

// A disposed bitmap reports -1 for its sizes, and no rectangle.
Value Width(Vm&, Value self, std::span<const Value>) {
  BitmapSurface* surface = Live(self);
  return Value::Num(surface ? surface->Width() : -1);
}

Value Height(Vm&, Value self, std::span<const Value>) {
  BitmapSurface* surface = Live(self);
  return Value::Num(surface ? surface->Height() : -1);
}

Value Transparent(Vm&, Value self, std::span<const Value>) {
  // This reads SurfaceOf, not Live, so transparent still answers after dispose.
  BitmapSurface* surface = SurfaceOf(self);
  return surface ? Value::Bool(surface->Transparent()) : Value();
}

Value RectGetter(Vm& vm, Value self, std::span<const Value>) {
  BitmapSurface* surface = Live(self);
  return surface ? NewRectangle(vm, surface->Area()) : Value();
}

Value GetPixel(Vm& vm, Value self, std::span<const Value> args) {
  BitmapSurface* surface = Live(self);
  // A disposed bitmap reads as 0. The mask keeps the low 24 bits of the colour and drops the top
  // byte.
  if (!surface) return Value::Num(0);
  return Value::Num(surface->GetPixel32(Whole(vm, Arg(args, 0)), Whole(vm, Arg(args, 1))) &
                    0xFFFFFF);
}

// The colour as a signed 32-bit number, as the player gives it.
Value GetPixel32(Vm& vm, Value self, std::span<const Value> args) {
  BitmapSurface* surface = Live(self);
  if (!surface) return Value::Num(0);
  uint32_t color = surface->GetPixel32(Whole(vm, Arg(args, 0)), Whole(vm, Arg(args, 1)));
  // For example, 0xFF000000 becomes -16777216.
  return Value::Num(static_cast<int32_t>(color));
}

Value SetPixel(Vm& vm, Value self, std::span<const Value> args) {
  // With fewer than three arguments nothing is written; the same holds for setPixel32.
  if (BitmapSurface* surface = Live(self); surface && args.size() >= 3)
    surface->SetPixel(Whole(vm, args[0]), Whole(vm, args[1]), ColorArg(vm, args[2]));
  return Value();
}

Value SetPixel32(Vm& vm, Value self, std::span<const Value> args) {
  if (BitmapSurface* surface = Live(self); surface && args.size() >= 3)
    surface->SetPixel32(Whole(vm, args[0]), Whole(vm, args[1]), ColorArg(vm, args[2]));
  return Value();
}

Value FillRect(Vm& vm, Value self, std::span<const Value> args) {
  // With fewer than two arguments nothing is filled.
  if (BitmapSurface* surface = Live(self); surface && args.size() >= 2)
    surface->FillRect(RectArg(vm, args[0]), ColorArg(vm, args[1]));
  return Value();
}

// copyPixels(source, sourceRect, destPoint[, alphaBitmap, alphaPoint, mergeAlpha]).
Value CopyPixels(Vm& vm, Value self, std::span<const Value> args) {
  BitmapSurface* surface = Live(self);
  BitmapSurface* source = Live(Arg(args, 0));
  // Both bitmaps must be live, and sourceRect and destPoint must be objects; otherwise nothing is
  // copied.
  if (!surface || !source || !Arg(args, 1).IsObject() || !Arg(args, 2).IsObject()) return Value();
  const Value& dest = args[2];
  BitmapSurface* alpha = Live(Arg(args, 3));
  const Value& alphaPoint = Arg(args, 4);
  // The alpha offset is read only when a live alphaBitmap is given; without an alphaPoint it is
  // 0,0.
  int alphaX = alpha && alphaPoint.IsObject() ? WholeField(vm, alphaPoint, "x") : 0;
  int alphaY = alpha && alphaPoint.IsObject() ? WholeField(vm, alphaPoint, "y") : 0;
  surface->CopyPixels(*source, RectArg(vm, args[1]), WholeField(vm, dest, "x"),
                      WholeField(vm, dest, "y"), alpha, alphaX, alphaY, vm.ToBoolean(Arg(args, 5)));
  return Value();
}

double NumberField(Vm& vm, const Value& object, const char* name, double fallback) {
  // An undefined or non-finite field takes the fallback, so {redMultiplier: NaN} keeps 1.
  Value value = vm.GetMember(object, name);
  if (value.IsUndefined()) return fallback;
  double number = vm.ToNumber(value);
  return std::isfinite(number) ? number : fallback;
}

// A flash.geom.Matrix {a, b, c, d, tx, ty} in pixels; the identity without one. Fields that are
// not finite numbers count as 0.
Matrix MatrixArg(Vm& vm, const Value& value) {
  if (!value.IsObject()) return Matrix{};
  auto field = [&](const char* name) {
    double number = vm.ToNumber(vm.GetMember(value, name));
    return std::isfinite(number) ? number : 0;
  };
  // Matrix is built positionally from a, d, b, c, tx, ty, so the values land in Matrix's members
  // by that order; keep the list in step with Matrix's declaration.
  return {field("a"), field("d"), field("b"), field("c"), field("tx"), field("ty")};
}

// A flash.geom.ColorTransform; fields left out keep the identity's values.
ColorTransform ColorsArg(Vm& vm, const Value& value) {
  ColorTransform c;
  if (!value.IsObject()) return c;
  c.mulR = NumberField(vm, value, "redMultiplier", 1);
  c.mulG = NumberField(vm, value, "greenMultiplier", 1);
  c.mulB = NumberField(vm, value, "blueMultiplier", 1);
  c.mulA = NumberField(vm, value, "alphaMultiplier", 1);
  c.addR = NumberField(vm, value, "redOffset", 0);
  c.addG = NumberField(vm, value, "greenOffset", 0);
  c.addB = NumberField(vm, value, "blueOffset", 0);
  c.addA = NumberField(vm, value, "alphaOffset", 0);
  return c;
}

// draw(source[, matrix, colorTransform, blendMode, clipRect, smoothing]): a clip or another
// BitmapData laid over the pixels. Blend modes are not applied here: the source draws as
// normal.
Value Draw(Vm& vm, Value self, std::span<const Value> args) {
  BitmapSurface* surface = Live(self);
  const Value& source = Arg(args, 0);
  if (!surface || !source.IsObject()) return Value();
  render::SurfaceDrawing drawing;
  drawing.matrix = MatrixArg(vm, Arg(args, 1));
  drawing.colors = ColorsArg(vm, Arg(args, 2));
  // Without a clipRect the whole bitmap area is the clip. The fourth argument, blendMode, is not
  // read.
  drawing.clip = Arg(args, 4).IsObject() ? RectArg(vm, args[4]) : surface->Area();
  drawing.smoothing = vm.ToBoolean(Arg(args, 5));
  // A live BitmapData source is tried first; only otherwise is the object drawn as a clip. A
  // disposed BitmapData that is not a clip draws nothing.
  if (BitmapSurface* bitmap = Live(source))
    render::DrawSurfaceInto(*bitmap, drawing, *surface);
  else if (source.object->clip)
    render::DrawClipInto(source.object, drawing, vm.Shapes(), vm.deviceFonts.get(), *surface);
  return Value();
}

Value Clone(Vm& vm, Value self, std::span<const Value>) {
  // This uses SurfaceOf, so a disposed bitmap is cloned as well.
  BitmapSurface* surface = SurfaceOf(self);
  if (!surface) return Value();
  return Value::Obj(NewBitmapData(vm, surface->Clone()));
}

Value Dispose(Vm&, Value self, std::span<const Value>) {
  // The surface stays attached after dispose. Live then skips it, so width and height report -1
  // and pixel reads give 0.
  if (BitmapSurface* surface = SurfaceOf(self)) surface->Dispose();
  return Value();
}

// BitmapData.loadBitmap(linkageId): a copy of the bitmap exported under that name; undefined
// when no bitmap is.
Value LoadBitmap(Vm& vm, Value, std::span<const Value> args) {
  int id = vm.ExportedCharacter(vm.ToString(Arg(args, 0)));
  // A negative id means no character is exported under that name.
  if (id < 0) return Value();
  std::shared_ptr<const render::Bitmap> bitmap = vm.Shapes().BitmapOf(id);
  // The library bitmap must also have a size that BitmapSurface accepts.
  if (!bitmap || !BitmapSurface::ValidSize(bitmap->width, bitmap->height)) return Value();
  // The surface is created transparent with fill 0, and its pixel store then takes the library
  // bitmap's pixels.
  auto surface = std::make_shared<BitmapSurface>(bitmap->width, bitmap->height, true, 0);
  surface->Pixels().pixels = bitmap->pixels;
  return Value::Obj(NewBitmapData(vm, std::move(surface)));
}

// attachBitmap(bitmap, depth[, pixelSnapping, smoothing]): shows the bitmap's pixels, as they
// change, at the depth, replacing what is there.
Value AttachBitmap(Vm& vm, Value self, std::span<const Value> args) {
  Object* parent = self.IsObject() && self.object->clip ? self.object : nullptr;
  // The receiver must be a clip, and the first argument must carry a surface, even a disposed one.
  if (!parent || args.size() < 2 || !SurfaceOf(args[0])) return Value();
  int depth = ToInt32(vm.ToNumber(args[1]));
  if (auto it = parent->clip->children.find(depth); it != parent->clip->children.end())
    vm.RemoveClip(it->second);
  // The new child is script-placed, has no character definition and sits at frame 0. Its picture
  // holds the shared surface, not a snapshot of it. The third argument, pixelSnapping, is not
  // read, and the fourth sets smoothing.
  Object* shown = vm.NewClip(nullptr, parent, "", depth);
  shown->clip->character = CharacterKind::Other;
  shown->clip->placedByScript = true;
  shown->clip->currentFrame = 0;
  shown->clip->picture = render::SurfaceShape(args[0].object->bitmap, vm.ToBoolean(Arg(args, 3)));
  return Value();
}

// The names follow the mode numbers from 1 to 14: mode n is kBlendNames[n-1].
constexpr const char* kBlendNames[] = {"normal", "layer",      "multiply", "screen",   "lighten",
                                       "darken", "difference", "add",      "subtract", "invert",
                                       "alpha",  "erase",      "overlay",  "hardlight"};

Value GetBlendMode(Vm&, Value self, std::span<const Value>) {
  if (!self.IsObject() || !self.object->clip) return Value();
  return Value::Str(kBlendNames[static_cast<int>(self.object->clip->blendMode) - 1]);
}

// A mode's name or number; anything else is normal.
Value SetBlendMode(Vm& vm, Value self, std::span<const Value> args) {
  if (!self.IsObject() || !self.object->clip) return Value();
  const Value& value = Arg(args, 0);
  // The mode defaults to 1, "normal". Numbers outside 1..14 and unknown names leave it there.
  // Names must match exactly, case included, so "Multiply" gives normal.
  int mode = 1;
  if (value.IsNumber()) {
    int number = ToInt32(value.number);
    if (number >= 1 && number <= 14) mode = number;
  } else {
    std::string name = vm.ToString(value);
    for (int i = 0; i < 14; ++i)
      if (name == kBlendNames[i]) mode = i + 1;
  }
  self.object->clip->blendMode = static_cast<BlendMode>(mode);
  return Value();
}

Value PointConstruct(Vm& vm, Value self, std::span<const Value> args) {
  if (!self.IsObject()) return Value();
  // A missing coordinate defaults to 0; a given one is stored as it is, without conversion.
  // Rectangle below works the same way.
  vm.PutProperty(self.object, "x", args.size() > 0 ? args[0] : Value::Num(0));
  vm.PutProperty(self.object, "y", args.size() > 1 ? args[1] : Value::Num(0));
  return Value();
}

Value RectangleConstruct(Vm& vm, Value self, std::span<const Value> args) {
  if (!self.IsObject()) return Value();
  const char* names[] = {"x", "y", "width", "height"};
  for (size_t i = 0; i < 4; ++i)
    vm.PutProperty(self.object, names[i], i < args.size() ? args[i] : Value::Num(0));
  return Value();
}

// A package of the flash tree, made when missing.
Object* Package(Vm& vm, Object* parent, const char* name) {
  // The lookup is case-sensitive, and an existing member that is not an object does not count as
  // the package.
  if (Property* existing = parent->FindOwn(name, true); existing && existing->value.IsObject())
    return existing->value.object;
  Object* package = vm.NewObject();
  parent->Define(name, Value::Obj(package), kDontEnum);
  return package;
}

// A flash.geom.Rectangle as the class stands now; a plain object with the fields when a script
// has taken the class away.
Value NewRectangle(Vm& vm, const IntRect& rect) {
  const Value args[] = {Value::Num(rect.x0), Value::Num(rect.y0), Value::Num(rect.Width()),
                        Value::Num(rect.Height())};
  // The class is looked up again on each call through the global flash.geom path, so a script that
  // replaces Rectangle gets instances of its own class.
  Value constructor = vm.GetMember(vm.GetMember(Value::Obj(vm.global), "flash"), "geom");
  constructor = constructor.IsObject() ? vm.GetMember(constructor, "Rectangle") : Value();
  if (constructor.IsObject()) return vm.Construct(constructor, args);
  Object* plain = vm.NewObject();
  RectangleConstruct(vm, Value::Obj(plain), args);
  return Value::Obj(plain);
}

void DefineGetter(Vm& vm, Object* proto, const char* name, NativeFn getter) {
  // A non-enumerable empty property is defined first; the case-sensitive FindOwn then finds it so
  // the native getter can be attached.
  proto->Define(name, Value(), kDontEnum);
  proto->FindOwn(name, true)->getter = vm.NewNativeFunction(getter);
}

}  // namespace

void InstallBitmapBuiltins(Vm& vm) {
  // These classes exist only from version 8 on.
  if (vm.version < 8) return;
  Object* flash = Package(vm, vm.global, "flash");
  Object* geom = Package(vm, flash, "geom");
  geom->Define("Point", Value::Obj(NewClass(vm, PointConstruct)), kDontEnum);
  geom->Define("Rectangle", Value::Obj(NewClass(vm, RectangleConstruct)), kDontEnum);

  Object* bitmapData = NewClass(vm, Construct);
  Object* proto = ProtoOf(bitmapData);
  // The prototype is recorded so that NewBitmapData can build instances from native code, as clone
  // and loadBitmap do.
  vm.bitmapDataProto = proto;
  DefineGetter(vm, proto, "width", Width);
  DefineGetter(vm, proto, "height", Height);
  DefineGetter(vm, proto, "rect", RectGetter);
  DefineGetter(vm, proto, "transparent", Transparent);
  struct Method {
    const char* name;
    NativeFn fn;
  };
  for (const Method& m : {Method{"getPixel", GetPixel},
                          {"getPixel32", GetPixel32},
                          {"setPixel", SetPixel},
                          {"setPixel32", SetPixel32},
                          {"fillRect", FillRect},
                          {"copyPixels", CopyPixels},
                          {"draw", Draw},
                          {"clone", Clone},
                          {"dispose", Dispose}})
    DefineMethod(vm, proto, m.name, m.fn);
  // loadBitmap goes on the class itself, not on the prototype.
  DefineMethod(vm, bitmapData, "loadBitmap", LoadBitmap);
  Package(vm, flash, "display")->Define("BitmapData", Value::Obj(bitmapData), kDontEnum);
  // attachBitmap and blendMode go on clipProto, so every clip gets them. blendMode is an accessor
  // with both a getter and a setter.
  DefineMethod(vm, vm.clipProto, "attachBitmap", AttachBitmap);
  DefineGetter(vm, vm.clipProto, "blendMode", GetBlendMode);
  vm.clipProto->FindOwn("blendMode", true)->setter = vm.NewNativeFunction(SetBlendMode);
}

}  // namespace vantrel::player
