// Sound (SWF 5 and later): event sounds exported from the movie, started, stopped and mixed
// under the volume and pan of a clip (or of the whole movie for a Sound without a clip).
#include <algorithm>
#include <cmath>

#include "core/player/vm.h"
#include "core/text/ascii.h"

namespace vantrel::player {
namespace {

// Where a Sound object keeps its clip, its attached sound, and the last sound it started.
constexpr const char* kTargetSlot = "__target";
constexpr const char* kSoundSlot = "__sound";
constexpr const char* kVoiceSlot = "__voice";
constexpr const char* kOffsetSlot = "__offset";      // where the last start began, ms
constexpr const char* kPositionSlot = "__position";  // where it stood when it stopped, ms

// Slots are ordinary properties defined with kDontEnum, so scripts can read or overwrite them like
// any other member.
void SetSlot(Object* object, const char* slot, Value value) {
  object->Define(slot, value, kDontEnum);
}

// Falls back when the member is undefined or converts to NaN or an infinity; setTransform also
// uses it to read the fields of its argument.
double NumberSlot(Vm& vm, const Value& self, const char* slot, double fallback) {
  Value value = vm.GetMember(self, slot);
  if (value.IsUndefined()) return fallback;
  double number = vm.ToNumber(value);
  return std::isfinite(number) ? number : fallback;
}

// The clip the Sound acts on; null for a Sound of the whole movie.
Object* TargetClip(Vm& vm, const Value& self) {
  // The stored target is resolved on every call, so a path string follows whatever clip holds that
  // path at the time; objects without a clip and unresolved paths give null.
  Value target = vm.GetMember(self, kTargetSlot);
  if (target.IsObject()) return target.object->clip ? target.object : nullptr;
  if (target.IsUndefined() || target.IsNull()) return nullptr;
  Object* clip = vm.ResolveTargetPath(vm.root, vm.ToString(target));
  return clip && clip->clip ? clip : nullptr;
}

sound::SoundTransform& TransformOf(Vm& vm, const Value& self) {
  Object* clip = TargetClip(vm, self);
  // Returns a reference, so the setters write straight into the clip's transform or the movie-wide
  // one.
  return clip ? clip->clip->soundTransform : vm.sounds.globalTransform;
}

// A sound the movie exports under the name; -1 for none.
int ExportedSound(Vm& vm, const Value& name) {
  // Export names are lowercased before lookup; an export whose id has no sound definition also
  // gives -1.
  auto exported = vm.movie->exports.find(AsciiLower(vm.ToString(name)));
  if (exported == vm.movie->exports.end() || !vm.movie->sounds.count(exported->second)) return -1;
  return exported->second;
}

const SoundDef* AttachedSound(Vm& vm, const Value& self) {
  // -1 is the default for no sound, so a Sound that never attached anything gets null.
  double id = NumberSlot(vm, self, kSoundSlot, -1);
  auto found = vm.movie->sounds.find(static_cast<int>(id));
  return id >= 0 && found != vm.movie->sounds.end() ? &found->second : nullptr;
}

sound::VoiceId VoiceOf(Vm& vm, const Value& self) {
  return static_cast<sound::VoiceId>(NumberSlot(vm, self, kVoiceSlot, 0));
}

double PositionOf(Vm& vm, const Value& self) {
  // While the voice plays, the position is the start offset plus the mixer's playback time;
  // otherwise it is the value saved by start, stop or completion. Example: start(2) followed by
  // 500 ms of play gives 2000 + 500 = 2500.
  sound::VoiceId voice = VoiceOf(vm, self);
  if (!vm.sounds.IsPlaying(voice)) return NumberSlot(vm, self, kPositionSlot, 0);
  return NumberSlot(vm, self, kOffsetSlot, 0) + vm.sounds.PositionMilliseconds(voice);
}

Value SoundConstruct(Vm& vm, Value self, std::span<const Value> args) {
  // The argument is stored as given (clip, path or nothing) and resolved later by TargetClip.
  if (self.IsObject()) SetSlot(self.object, kTargetSlot, Arg(args, 0));
  return Value();
}

Value AttachSound(Vm& vm, Value self, std::span<const Value> args) {
  if (!self.IsObject() || args.empty()) return Value();
  int id = ExportedSound(vm, args[0]);
  if (id >= 0) SetSlot(self.object, kSoundSlot, Value::Num(id));
  return Value();
}

// start(secondOffset, loops): from the offset, every pass starting there again.
Value Start(Vm& vm, Value self, std::span<const Value> args) {
  if (!self.IsObject() || !AttachedSound(vm, self)) return Value();
  double offset = args.empty() ? 0 : vm.ToNumber(args[0]);
  double loops = args.size() < 2 ? 1 : vm.ToNumber(args[1]);
  sound::SoundInfo info;
  // The offset is in seconds, and inPoint is in samples at the mixer rate, capped to 32 bits;
  // non-finite or non-positive offsets count as 0.
  if (std::isfinite(offset) && offset > 0)
    info.inPoint = static_cast<uint32_t>(std::min(offset * sound::Mixer::kRate, 4294967295.0));
  else
    offset = 0;
  // Loops below 1, including 0, become 1, and non-finite loops also give 1. Example: start(1.5, 3)
  // sets inPoint to 1.5 * kRate and loops to 3, and writes 1500 to both the offset and position
  // slots.
  info.loops = std::isfinite(loops) ? static_cast<int>(std::clamp(loops, 1.0, 2147483647.0)) : 1;
  int id = static_cast<int>(NumberSlot(vm, self, kSoundSlot, -1));
  sound::VoiceId voice = vm.sounds.Start(id, info, TargetClip(vm, self), self.object);
  SetSlot(self.object, kVoiceSlot, Value::Num(static_cast<double>(voice)));
  SetSlot(self.object, kOffsetSlot, Value::Num(offset * 1000));
  SetSlot(self.object, kPositionSlot, Value::Num(offset * 1000));
  return Value();
}

// stop("name") stops that sound everywhere; stop() what the Sound's clip plays, or everything.
Value Stop(Vm& vm, Value self, std::span<const Value> args) {
  if (!self.IsObject()) return Value();
  if (!args.empty() && !args[0].IsUndefined()) {
    // Stopping by name leaves this Sound's position slot untouched.
    int id = ExportedSound(vm, args[0]);
    if (id >= 0) vm.sounds.StopSound(id);
    return Value();
  }
  // The position is saved before stopping because PositionOf reads the live voice only while it
  // plays.
  SetSlot(self.object, kPositionSlot, Value::Num(std::round(PositionOf(vm, self))));
  if (Object* clip = TargetClip(vm, self))
    vm.sounds.StopClip(clip);
  else
    vm.sounds.StopAll();
  return Value();
}

Value SetVolume(Vm& vm, Value self, std::span<const Value> args) {
  if (!self.IsObject() || args.empty()) return Value();
  double volume = vm.ToNumber(args[0]);
  if (!std::isfinite(volume)) return Value();
  // Negative volumes become 0, and the percent is stored as a fraction, so 50 becomes 0.5; values
  // above 100 are not capped.
  TransformOf(vm, self).volume = std::max(volume, 0.0) / 100;
  vm.sounds.Refresh();
  return Value();
}

Value GetVolume(Vm& vm, Value self, std::span<const Value>) {
  if (!self.IsObject()) return Value();
  return Value::Num(std::round(TransformOf(vm, self).volume * 100));
}

// setPan(-100..100): the other side is turned down, nothing crosses over.
Value SetPan(Vm& vm, Value self, std::span<const Value> args) {
  if (!self.IsObject() || args.empty()) return Value();
  double pan = vm.ToNumber(args[0]);
  if (!std::isfinite(pan)) return Value();
  pan = std::clamp(pan, -100.0, 100.0);
  sound::SoundTransform& t = TransformOf(vm, self);
  // Example: pan 40 gives leftToLeft 0.6 and rightToRight 1; pan -25 gives leftToLeft 1 and
  // rightToRight 0.75.
  t.leftToLeft = pan > 0 ? (100 - pan) / 100 : 1;
  t.rightToRight = pan < 0 ? (100 + pan) / 100 : 1;
  t.leftToRight = t.rightToLeft = 0;
  vm.sounds.Refresh();
  return Value();
}

Value GetPan(Vm& vm, Value self, std::span<const Value>) {
  if (!self.IsObject()) return Value();
  const sound::SoundTransform& t = TransformOf(vm, self);
  // Pan is read back from whichever side is turned down: leftToLeft 0.6 gives 40 and rightToRight
  // 0.75 gives -25. The cross-channel values are ignored.
  return Value::Num(t.leftToLeft < 1 ? std::round(100 - t.leftToLeft * 100)
                                     : std::round(t.rightToRight * 100 - 100));
}

// setTransform({ll, lr, rr, rl}): percent of each channel in each side; fields left out stay.
Value SetTransform(Vm& vm, Value self, std::span<const Value> args) {
  if (!self.IsObject() || args.empty() || !args[0].IsObject()) return Value();
  sound::SoundTransform& t = TransformOf(vm, self);
  // The fallback is the current value in percent, so a missing or non-numeric field keeps its
  // value; values are not clamped.
  t.leftToLeft = NumberSlot(vm, args[0], "ll", t.leftToLeft * 100) / 100;
  t.leftToRight = NumberSlot(vm, args[0], "lr", t.leftToRight * 100) / 100;
  t.rightToRight = NumberSlot(vm, args[0], "rr", t.rightToRight * 100) / 100;
  t.rightToLeft = NumberSlot(vm, args[0], "rl", t.rightToLeft * 100) / 100;
  vm.sounds.Refresh();
  return Value();
}

Value GetTransform(Vm& vm, Value self, std::span<const Value>) {
  if (!self.IsObject()) return Value();
  const sound::SoundTransform& t = TransformOf(vm, self);
  // Each call builds a new object, so changing it does not affect the sound.
  Object* result = vm.NewObject();
  const std::pair<const char*, double> fields[] = {
      {"ll", t.leftToLeft}, {"lr", t.leftToRight}, {"rr", t.rightToRight}, {"rl", t.rightToLeft}};
  for (const auto& [name, value] : fields)
    vm.PutProperty(result, name, Value::Num(std::round(value * 100)));
  return Value::Obj(result);
}

double DurationOf(const SoundDef& sound) {
  // Sample count over sample rate, in milliseconds. Example: 44100 samples at 22050 Hz give 2000.
  return std::round(static_cast<double>(sound.sampleCount) * 1000 / sound.format.rate);
}

Value GetDuration(Vm& vm, Value self, std::span<const Value>) {
  const SoundDef* sound = self.IsObject() ? AttachedSound(vm, self) : nullptr;
  return sound ? Value::Num(DurationOf(*sound)) : Value();
}

Value GetPosition(Vm& vm, Value self, std::span<const Value>) {
  if (!self.IsObject() || !AttachedSound(vm, self)) return Value();
  return Value::Num(std::round(PositionOf(vm, self)));
}

void DefineGetter(Vm& vm, Object* proto, const char* name, NativeFn getter) {
  proto->Define(name, Value(), kDontEnum);
  // duration and position become getter-only properties on the prototype.
  proto->FindOwn(name, true)->getter = vm.NewNativeFunction(getter);
}

}  // namespace

void QueueSoundComplete(Vm& vm, Object* soundObject) {
  // Completion pins the position at the full duration before onSoundComplete is queued on the
  // Sound object.
  if (const SoundDef* sound = AttachedSound(vm, Value::Obj(soundObject)))
    SetSlot(soundObject, kPositionSlot, Value::Num(DurationOf(*sound)));
  vm.queue.push_back({soundObject, nullptr, "onSoundComplete"});
}

void InstallSoundBuiltins(Vm& vm) {
  Object* constructor = NewClass(vm, SoundConstruct);
  Object* proto = ProtoOf(constructor);
  DefineMethod(vm, proto, "attachSound", AttachSound);
  DefineMethod(vm, proto, "start", Start);
  DefineMethod(vm, proto, "stop", Stop);
  DefineMethod(vm, proto, "setVolume", SetVolume);
  DefineMethod(vm, proto, "getVolume", GetVolume);
  DefineMethod(vm, proto, "setPan", SetPan);
  DefineMethod(vm, proto, "getPan", GetPan);
  DefineMethod(vm, proto, "setTransform", SetTransform);
  DefineMethod(vm, proto, "getTransform", GetTransform);
  DefineGetter(vm, proto, "duration", GetDuration);
  DefineGetter(vm, proto, "position", GetPosition);
  vm.global->Define("Sound", Value::Obj(constructor), kDontEnum);
}

}  // namespace vantrel::player
