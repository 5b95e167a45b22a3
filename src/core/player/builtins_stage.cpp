/*
 * Exposes a global Stage object whose width, height, scaleMode, align and showMenu are accessor
 * properties over vm.input.stage and the movie header. Width and height have getters only; the
 * other three write through to the stage settings, which StageWidth and StageHeight also read. The
 * object is made a broadcaster and is kept on vm.input.stageObject as well as in the global.
 */
#include "core/player/vm.h"

namespace vantrel::player {
namespace {

double MovieSize(int32_t minTwips, int32_t maxTwips) {
  // Header bounds are in twips, 20 to a pixel, and the cast makes the subtraction happen in
  // double. Example: 0 to 11000 twips gives 550.
  return (static_cast<double>(maxTwips) - minTwips) / 20;
}

Value Width(Vm& vm, Value, std::span<const Value>) {
  return Value::Num(StageWidth(vm));
}

Value Height(Vm& vm, Value, std::span<const Value>) {
  return Value::Num(StageHeight(vm));
}

Value GetScaleMode(Vm& vm, Value, std::span<const Value>) {
  return Value::Str(ScaleModeName(vm.input.stage.scaleMode));
}

// Words other than the four modes leave the mode as it was.
Value SetScaleMode(Vm& vm, Value, std::span<const Value> args) {
  if (auto mode = ParseScaleMode(vm.ToString(Arg(args, 0)))) vm.input.stage.scaleMode = *mode;
  return Value();
}

Value GetAlign(Vm& vm, Value, std::span<const Value>) {
  return Value::Str(StageAlignName(vm.input.stage.align));
}

Value SetAlign(Vm& vm, Value, std::span<const Value> args) {
  // Unlike scaleMode, every string is stored, whatever ParseStageAlign makes of it.
  vm.input.stage.align = ParseStageAlign(vm.ToString(Arg(args, 0)));
  return Value();
}

Value GetShowMenu(Vm& vm, Value, std::span<const Value>) {
  return Value::Bool(vm.input.stage.showMenu);
}

Value SetShowMenu(Vm& vm, Value, std::span<const Value> args) {
  vm.input.stage.showMenu = vm.ToBoolean(Arg(args, 0));
  return Value();
}

void DefineAccessor(Vm& vm, Object* target, const char* name, NativeFn get, NativeFn set) {
  target->Define(name, Value(), kDontEnum | kDontDelete);
  Property* property = target->FindOwn(name, true);
  property->getter = vm.NewNativeFunction(get);
  // A null setter leaves the property with a getter only.
  property->setter = set ? vm.NewNativeFunction(set) : nullptr;
}

}  // namespace

double StageWidth(Vm& vm) {
  const StageSettings& stage = vm.input.stage;
  // Only noScale with a known display width reports the display width; otherwise the movie's own
  // width is reported.
  if (stage.scaleMode == ScaleMode::NoScale && stage.displayWidth > 0) return stage.displayWidth;
  return MovieSize(vm.movie->header.xMinTwips, vm.movie->header.xMaxTwips);
}

double StageHeight(Vm& vm) {
  const StageSettings& stage = vm.input.stage;
  if (stage.scaleMode == ScaleMode::NoScale && stage.displayHeight > 0) return stage.displayHeight;
  return MovieSize(vm.movie->header.yMinTwips, vm.movie->header.yMaxTwips);
}

void InstallStageBuiltins(Vm& vm) {
  Object* stage = vm.NewObject();
  MakeBroadcaster(vm, stage);
  DefineAccessor(vm, stage, "width", Width, nullptr);
  DefineAccessor(vm, stage, "height", Height, nullptr);
  DefineAccessor(vm, stage, "scaleMode", GetScaleMode, SetScaleMode);
  DefineAccessor(vm, stage, "align", GetAlign, SetAlign);
  DefineAccessor(vm, stage, "showMenu", GetShowMenu, SetShowMenu);
  vm.global->Define("Stage", Value::Obj(stage), kDontEnum);
  vm.input.stageObject = stage;
}

}  // namespace vantrel::player
