/*
 * Carries out the ActionScript machine's value rules, property access, object creation and calls,
 * with the conversion rules switching on the movie's version. Reads and writes enter through
 * GetMember, SetMember and their by-value forms. These go down to FindProperty and PutProperty,
 * which walk prototype chains and deal with accessors, watchers, array lengths and clip-named
 * properties. Call checks the recursion and stack limits, then runs a native function or has
 * CallScript build an Activation for Execute. While a script function runs, CallScript raises the
 * shared version to at least 5 and restores it afterward. Collect gathers the roots the heap must
 * keep and recounts the properties that the property limit is measured against.
 */
#include "core/player/vm.h"

#include <cmath>
#include <limits>
#include <unordered_set>

#include "core/player/code_scan.h"
#include "core/player/interpreter.h"
#include "core/player/text_input.h"
#include "core/render/library.h"

namespace vantrel::player {
namespace {

// Bounds every prototype walk. FindProperty abandons the script quietly when a chain still goes on
// after 256 steps, while HasProperty, PutProperty, InstanceOf and EnumerableKeys simply stop
// there.
constexpr int kMaxProtoDepth = 256;

// Only the presence of a native pointer or a script definition is tested, not the object's kind.
bool IsFunction(const Value& value) {
  return value.IsObject() && (value.object->native || value.object->def);
}

// The slot an element name writes to: a decimal integer, possibly negative, read with 32-bit
// wrapping arithmetic as the player does, however many digits it has.
bool ElementSlot(std::string_view name, int32_t& slot) {
  bool negative = !name.empty() && name[0] == '-';
  std::string_view digits = negative ? name.substr(1) : name;
  // An empty text, a lone "-" and numbers with a leading zero such as "01" name no slot; "0" and
  // "-0" both give slot 0.
  if (digits.empty() || (digits.size() > 1 && digits[0] == '0')) return false;
  uint32_t value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
    value = value * 10u + static_cast<uint32_t>(c - '0');
  }
  // Unsigned arithmetic keeps the value modulo 2^32: "4294967297" gives 1, and "-1" gives
  // 0xFFFFFFFF, which reads back as -1.
  slot = static_cast<int32_t>(negative ? 0u - value : value);
  return true;
}

}  // namespace

// Hands every clip reference that is not null to the collector's work list, so that parents,
// masks, drop targets and children stay alive while this state is reachable.
void ClipState::Trace(std::vector<GcCell*>& work) const {
  if (parent) work.push_back(parent);
  if (mask) work.push_back(mask);
  if (maskOf) work.push_back(maskOf);
  if (dropTarget) work.push_back(dropTarget);
  for (auto& [depth, child] : children) work.push_back(child);
}

// A missing argument reads as undefined, so natives can index past what the script passed.
Value Arg(std::span<const Value> args, size_t index) {
  return index < args.size() ? args[index] : Value();
}

// Calling the constructor without new runs only the empty function and gives undefined; construct
// runs only through Construct. The prototype inherits from objectProto, so this needs
// InstallBuiltins to have made objectProto first.
Object* NewClass(Vm& vm, NativeFn construct) {
  Object* proto = vm.NewObject();
  Object* constructor =
      vm.NewNativeFunction([](Vm&, Value, std::span<const Value>) { return Value(); }, construct);
  constructor->Define("prototype", Value::Obj(proto), kDontEnum | kDontDelete | kReadOnly);
  proto->Define("constructor", Value::Obj(constructor), kDontEnum);
  return constructor;
}

// Expects "prototype" as an own property, as NewClass and NewScriptFunction define it; the lookup
// is case-sensitive whatever the version.
Object* ProtoOf(Object* constructor) {
  return constructor->FindOwn("prototype", true)->value.object;
}

void DefineMethod(Vm& vm, Object* target, std::string_view name, NativeFn fn, uint8_t flags) {
  target->Define(name, Value::Obj(vm.NewNativeFunction(fn)), flags);
}

// The library is built from the movie on the first call, and every later call returns that same
// one.
render::CharacterLibrary& Vm::Shapes() {
  if (!shapes) shapes = std::make_shared<render::CharacterLibrary>(movie);
  return *shapes;
}

// this->movie is needed here because the parameter of the same name has already been moved from.
Vm::Vm(EngineHost& host, std::shared_ptr<const Movie> movie)
    : host(host),
      movie(std::move(movie)),
      version(this->movie->header.version),
      sounds(this->movie) {
  InstallBuiltins();
}

Vm::~Vm() = default;

// The two prototypes are made bare first because NewObject and NewNativeFunction link new objects
// to them. objectProto gets no __proto__, which ends every chain. global has no prototype.
void Vm::InstallBuiltins() {
  objectProto = heap.Make<Object>();
  functionProto = heap.Make<Object>();
  functionProto->Define("__proto__", Value::Obj(objectProto), kDontEnum);
  global = NewObject(nullptr);
  InstallObjectBuiltins(*this);
  InstallArrayBuiltins(*this);
  InstallStringBuiltins(*this);
  InstallNumberBuiltins(*this);
  InstallGlobalFunctions(*this);
  InstallClipBuiltins(*this);
  InstallDrawingBuiltins(*this);
  InstallTextFieldBuiltins(*this);
  InstallColorBuiltins(*this);
  InstallSoundBuiltins(*this);
  InstallBitmapBuiltins(*this);
  InstallLoaderBuiltins(*this);
  InstallDateBuiltins(*this);
  InstallTimerBuiltins(*this);
  InstallInputBuiltins(*this);
  InstallSelectionBuiltins(*this);
  InstallStageBuiltins(*this);
}

// Two limits: one string's size, and the bytes of all live strings plus the new ones. The messages
// give megabytes, so 256u << 20 prints as 256.
void Vm::CheckStringLimits(size_t newBytes) {
  if (newBytes > kMaxStringBytes)
    throw ScriptAbort{"a string would be longer than " + std::to_string(kMaxStringBytes >> 20) +
                      " MB, the built-in player's limit for one string"};
  if (SharedString::LiveBytes() + newBytes > kMaxLiveStringBytes)
    throw ScriptAbort{"the movie's strings would take more than " +
                      std::to_string(kMaxLiveStringBytes >> 20) +
                      " MB, the built-in player's limit for all strings alive at once"};
}

// Returns the text unchanged once it fits within the limits, and throws otherwise.
std::string Vm::CheckedString(std::string text) {
  CheckStringLimits(text.size());
  return text;
}

// The combined size is checked before any bytes are joined, so a concatenation that is too long
// never gets built.
SharedString Vm::Concat(const SharedString& a, std::string_view b) {
  CheckStringLimits(a.size() + b.size());
  return SharedString::Concat(a, b);
}

// A string value hands back its shared bytes; any other value is converted by ToString first.
SharedString Vm::ToShared(const Value& value) {
  if (value.IsString()) return value.string;
  return SharedString(ToString(value));
}

// Example: with a limit of 15000 ms and a clock reading of 1000, the deadline becomes 16000.
void Vm::StartScriptClock() {
  scriptDeadline = host.ClockMilliseconds() + scriptTimeLimitMs;
  actionsToClockCheck = kActionsPerClockCheck;
}

void Vm::CheckScriptClock() {
  // Resets the countdown, so the clock is read again only after kActionsPerClockCheck more
  // actions.
  actionsToClockCheck = kActionsPerClockCheck;
  if (host.ClockMilliseconds() > scriptDeadline) {
    // A limit of 1000 ms prints as "1 second", and 15000 ms as "15 seconds".
    double seconds = scriptTimeLimitMs / 1000;
    throw ScriptAbort{"the script ran longer than " + NumberToString(seconds) +
                      (seconds == 1 ? " second" : " seconds") +
                      ", the movie's script time limit (ScriptLimits)"};
  }
}

void Vm::ReportAbort(const ScriptAbort& abort) {
  if (!abort.quiet) Trace("Script abandoned: " + abort.reason + ".");
}

// Before version 7, undefined and null give 0. An object whose conversion still yields an object,
// such as a clip, gives 0 before version 5 and NaN from then on.
double Vm::ToNumber(const Value& value) {
  switch (value.type) {
    case ValueType::Undefined:
    case ValueType::Null:
      return version >= 7 ? std::numeric_limits<double>::quiet_NaN() : 0;
    case ValueType::Boolean:
      return value.boolean ? 1 : 0;
    case ValueType::Number:
      return value.number;
    case ValueType::String:
      return StringToNumber(value.string, version);
    case ValueType::Object: {
      Value primitive = ToPrimitive(value);
      if (primitive.IsObject()) return version < 5 ? 0 : std::numeric_limits<double>::quiet_NaN();
      return ToNumber(primitive);
    }
  }
  return 0;
}

// Clips give their target path, or an empty string once removed. Other objects call their
// toString: a string result is used as it is, an object result prints a type tag, and any other
// primitive is converted again, so a toString returning 5 gives "5".
std::string Vm::ToString(const Value& value) {
  switch (value.type) {
    case ValueType::Undefined:
      return version >= 7 ? "undefined" : "";
    case ValueType::Null:
      return "null";
    case ValueType::Boolean:
      if (version < 5) return value.boolean ? "1" : "0";
      return value.boolean ? "true" : "false";
    case ValueType::Number:
      return NumberToString(value.number);
    case ValueType::String:
      return value.string.str();
    case ValueType::Object: {
      Object* object = value.object;
      if (object->clip) return object->clip->removed ? "" : TargetPath(object);
      if (object->kind == ObjectKind::Super) return "[type Object]";
      Value text = CallMethod(value, "toString", {});
      if (text.IsString()) return text.string.str();
      if (text.IsObject()) return IsFunction(text) ? "[type Function]" : "[type Object]";
      if (IsFunction(value)) return "[type Function]";
      return text.IsUndefined() ? "[type Object]" : ToString(text);
    }
  }
  return "";
}

// Before version 7, strings go through StringToNumber, so "0" is false and "1" is true. From
// version 7 any string that is not empty is true, "0" included.
bool Vm::ToBoolean(const Value& value) {
  switch (value.type) {
    case ValueType::Undefined:
    case ValueType::Null:
      return false;
    case ValueType::Boolean:
      return value.boolean;
    case ValueType::Number:
      return value.number != 0 && !std::isnan(value.number);
    case ValueType::String: {
      if (version >= 7) return !value.string.empty();
      double number = StringToNumber(value.string, version);
      return number != 0 && !std::isnan(number);
    }
    case ValueType::Object:
      return true;
  }
  return false;
}

// Clips come back unchanged. A missing or non-function method makes Call return undefined, so such
// an object converts to undefined.
Value Vm::ToPrimitive(const Value& value, PrimitiveHint hint) {
  if (!value.IsObject()) return value;
  if (value.object->clip) return value;
  bool text =
      hint == PrimitiveHint::Default && version >= 6 && value.object->kind == ObjectKind::Date;
  // Only the one method is asked; one that gives an object leaves the original object for the
  // caller to convert.
  Value primitive = CallMethod(value, text ? "toString" : "valueOf", {});
  return primitive.IsObject() ? value : primitive;
}

// Each call makes a new wrapper that holds the primitive. Undefined and null give null, and
// callers must check for it.
Object* Vm::ToObject(const Value& value) {
  switch (value.type) {
    case ValueType::Object:
      return value.object;
    case ValueType::String: {
      Object* wrapper = NewObject(stringProto);
      wrapper->kind = ObjectKind::String;
      wrapper->primitive = value;
      return wrapper;
    }
    case ValueType::Number: {
      Object* wrapper = NewObject(numberProto);
      wrapper->kind = ObjectKind::Number;
      wrapper->primitive = value;
      return wrapper;
    }
    case ValueType::Boolean: {
      Object* wrapper = NewObject(booleanProto);
      wrapper->kind = ObjectKind::Boolean;
      wrapper->primitive = value;
      return wrapper;
    }
    default:
      return nullptr;
  }
}

// Only clips of sprite characters report "movieclip"; clips of other characters fall through to
// the function and object test.
std::string Vm::TypeOf(const Value& value) {
  switch (value.type) {
    case ValueType::Undefined:
      return "undefined";
    case ValueType::Null:
      return "null";
    case ValueType::Boolean:
      return "boolean";
    case ValueType::Number:
      return "number";
    case ValueType::String:
      return "string";
    case ValueType::Object:
      if (value.object->clip && value.object->clip->character == CharacterKind::Sprite)
        return "movieclip";
      return IsFunction(value) ? "function" : "object";
  }
  return "undefined";
}

// At each level the own property is tried first, then the synthetic length of arrays and string
// wrappers, then clip names, the last only on the starting object, so a clip's children are never
// inherited. home is set only for real properties and tells Call where a method was found, for
// super.
Value Vm::FindProperty(Object* object, const PropertyName& name, bool& found,
                       const Value& thisValue, Object** home) {
  found = false;
  bool cs = CaseSensitive();
  Object* current = object;
  for (int depth = 0; current && depth < kMaxProtoDepth; ++depth) {
    if (Property* property = current->FindOwn(name, cs)) {
      found = true;
      if (home) *home = current;
      // A getter runs with the original receiver as this, not with the prototype that holds it.
      if (property->getter) return Call(Value::Obj(property->getter), thisValue, {});
      // A property with only a setter counts as found but reads as undefined.
      if (property->setter) return Value();
      return property->value;
    }
    if (current->kind == ObjectKind::Array && name == "length") {
      found = true;
      return Value::Num(current->arrayLength);
    }
    if (current->kind == ObjectKind::String && name == "length" && current->primitive.IsString()) {
      found = true;
      return GetMember(current->primitive, "length");
    }
    if (current->clip && current == object) {
      Value value = ClipNamedProperty(current, name, found);
      if (found) return value;
    }
    current = current->Proto();
  }
  if (current) throw ScriptAbort{"the prototype chain loops", true};
  return Value();
}

// Same lookup with the found flag dropped, so a missing property and one holding undefined look
// alike.
Value Vm::GetProperty(Object* object, const PropertyName& name, const Value& thisValue) {
  bool found = false;
  return FindProperty(object, name, found, thisValue);
}

// Mirrors FindProperty without calling getters and without the string wrapper's length. A chain
// that is too long answers false instead of ending the script.
bool Vm::HasProperty(Object* object, const PropertyName& name) {
  bool cs = CaseSensitive();
  Object* current = object;
  for (int depth = 0; current && depth < kMaxProtoDepth; ++depth) {
    if (current->FindOwn(name, cs)) return true;
    if (current->kind == ObjectKind::Array && name == "length") return true;
    if (current->clip && current == object) {
      bool found = false;
      ClipNamedProperty(current, name, found);
      if (found) return true;
    }
    current = current->Proto();
  }
  return false;
}

Value Vm::GetMember(const Value& target, const PropertyName& name) {
  switch (target.type) {
    case ValueType::Object:
      // Every name on a removed clip reads as undefined.
      if (target.object->clip && target.object->clip->removed) return Value();
      if (target.object->kind == ObjectKind::Super) {
        // super lookups start above the home prototype and keep the real object as this, so
        // inherited methods act on it.
        Object* start = target.object->superHome ? target.object->superHome->Proto() : nullptr;
        return start ? GetProperty(start, name, Value::Obj(target.object->superThis)) : Value();
      }
      return GetProperty(target.object, name, target);
    case ValueType::String:
      if (name == "length") {
        // From version 6 the count is in UTF-16 units, before that in bytes: "é" has length 2 in a
        // version 5 movie and 1 in a version 6 one.
        return Value::Num(static_cast<double>(UnitCount(target.string, version >= 6)));
      }
      return GetProperty(stringProto, name, target);
    case ValueType::Number:
      return GetProperty(numberProto, name, target);
    case ValueType::Boolean:
      return GetProperty(booleanProto, name, target);
    default:
      return Value();
  }
}

// Steps run in a fixed order: the accessor search, the watcher, the read-only check, array length
// handling, clip properties, overwriting, and finally creating the property under the limits.
void Vm::PutProperty(Object* object, const PropertyName& name, Value value) {
  // The player refuses to create or change a property without a name.
  if (!object || name.text.empty()) return;
  bool cs = CaseSensitive();
  Property* own = object->FindOwn(name, cs);
  // An addProperty setter, the object's own or the nearest inherited one before a value.
  Property* accessor = own && (own->getter || own->setter) ? own : nullptr;
  if (!own) {
    Object* current = object->Proto();
    for (int depth = 1; current && depth < kMaxProtoDepth; ++depth) {
      Property* property = current->FindOwn(name, cs);
      if (property) {
        // The search stops at the first inherited property of that name; when that one is a plain
        // value, no setter further up is used.
        if (property->getter || property->setter) accessor = property;
        break;
      }
      current = current->Proto();
    }
  }
  if (accessor) {
    if (Object* setter = accessor->setter) {
      Value arg[] = {std::move(value)};
      // The setter runs with the written object as this. A getter without a setter silently
      // swallows the write.
      Call(Value::Obj(setter), Value::Obj(object), arg);
    }
    return;
  }
  if (!object->watchers.empty()) {
    if (Object::Watcher* watcher = object->FindWatcher(name, cs); watcher && !watcher->running) {
      Value callback = watcher->callback;
      // The callback receives the name, the old own value (undefined when there is none), the new
      // value and the user data, and whatever it returns is what gets stored.
      Value args[] = {Value::Str(name.ToShared()), own ? own->value : Value(), std::move(value),
                      watcher->userData};
      // running keeps a write of the same name from inside the callback from calling the watcher
      // again.
      watcher->running = true;
      Value stored = Call(callback, Value::Obj(object), args);
      // The callback may have removed its own watcher.
      if (Object::Watcher* still = object->FindWatcher(name, cs)) still->running = false;
      value = std::move(stored);
      // The callback may have added or deleted the property, so the own property is looked up
      // again.
      own = object->FindOwn(name, cs);
    }
  }
  // Read-only is checked after the watcher, so a watcher still runs for a write that is then
  // refused.
  if (own && (own->flags & kReadOnly)) return;
  if (object->kind == ObjectKind::Array) {
    if (name.text == "length") {
      ArraySetLength(object, ToNumber(value));
      return;
    }
    int32_t slot;
    if (ElementSlot(name.text, slot)) {
      // The new length wraps to 32 bits; a length that wraps negative shrinks the array.
      if (slot >= static_cast<int32_t>(object->arrayLength)) {
        // Example: writing "5" into an array of length 3 sets the length to 6.
        ArraySetLength(object, static_cast<double>(static_cast<uint32_t>(slot) + 1u));
        own = object->FindOwn(name, cs);
      }
    }
  }
  // A name the clip handles itself is stored by the clip and never becomes an ordinary property.
  if (object->clip && SetClipNamedProperty(object, name.text, value)) return;
  if (own) {
    own->value = std::move(value);
    // Whatever the property was before, afterward it is a plain value.
    own->getter = own->setter = nullptr;
    return;
  }
  // Both limits apply only to new properties. propertyCount grows here and is recounted by
  // Collect.
  if (heap.Count() > kMaxHeapCells)
    throw ScriptAbort{"the movie has more than " + std::to_string(kMaxHeapCells / 1'000'000) +
                      " million objects, the built-in player's limit"};
  if (++propertyCount > kMaxProperties)
    throw ScriptAbort{"the movie has more than " + std::to_string(kMaxProperties / 1'000'000) +
                      " million properties, the built-in player's limit"};
  object->SetOwn(name, std::move(value), cs);
}

namespace {

// An index a number names when it is a whole number held densely by the array.
Property* DenseElementFor(const Value& target, const Value& name) {
  if (!target.IsObject() || !name.IsNumber()) return nullptr;
  Object* object = target.object;
  if (object->kind != ObjectKind::Array || !(name.number >= 0) || name.number >= 2147483647.0)
    return nullptr;
  double index = name.number;
  if (index != static_cast<double>(static_cast<uint32_t>(index))) return nullptr;
  return object->DenseElement(static_cast<uint64_t>(index));
}

}  // namespace

Value Vm::GetMemberByValue(const Value& target, const Value& name) {
  if (Property* element = DenseElementFor(target, name);
      element && !element->getter && !element->setter)
    return element->value;
  // The slow path names the member by the number's text, so 1.5 looks up "1.5".
  return GetMember(target, ToShared(name));
}

void Vm::SetMemberByValue(const Value& target, const Value& name, Value value) {
  // Accessors, read-only elements and watched arrays skip the fast path, so that PutProperty's
  // rules still apply to them.
  if (Property* element = DenseElementFor(target, name);
      element && !element->getter && !element->setter && !(element->flags & kReadOnly) &&
      target.object->watchers.empty()) {
    element->value = std::move(value);
    return;
  }
  SetMember(target, ToShared(name), std::move(value));
}

void Vm::SetMember(const Value& target, const PropertyName& name, Value value) {
  // Writes to primitives, undefined or null are dropped without an error.
  if (target.IsObject()) PutProperty(target.object, name, std::move(value));
}

bool Vm::DeleteMember(Object* object, const PropertyName& name) {
  // Only own properties are removed; inherited ones stay.
  return object->DeleteOwn(name, CaseSensitive());
}

// Inherited names come first, the deepest prototype's first; an own name shadows an inherited
// one. Within an object the most recently added name comes first.
std::vector<std::string> Vm::EnumerableKeys(Object* object) {
  std::vector<std::vector<std::string>> levels;
  std::unordered_set<std::string> seen;
  Object* current = object;
  for (int depth = 0; current && depth < kMaxProtoDepth; ++depth) {
    std::vector<std::string> level;
    for (auto& key : current->Keys(false)) {
      // A name is marked as seen before its flags are tested, so a DontEnum own property also
      // hides an enumerable inherited one of the same name.
      if (!seen.insert(key).second) continue;
      Property* property = current->FindOwn(key, true);
      if (property && !(property->flags & kDontEnum)) level.push_back(key);
    }
    if (current->clip && current == object)
      for (auto it = current->clip->children.rbegin(); it != current->clip->children.rend(); ++it)
        if (!it->second->clip->name.empty() && seen.insert(it->second->clip->name).second)
          level.push_back(it->second->clip->name);
    levels.push_back(std::move(level));
    current = current->Proto();
  }
  std::vector<std::string> keys;
  // Levels are joined from the deepest prototype up to the object itself.
  for (auto it = levels.rbegin(); it != levels.rend(); ++it)
    keys.insert(keys.end(), it->begin(), it->end());
  return keys;
}

bool Vm::InstanceOf(const Value& value, Object* constructor) {
  if (!value.IsObject()) return false;
  // The prototype is read through GetProperty, so a getter on the constructor applies.
  Value prototype = GetProperty(constructor, "prototype", Value::Obj(constructor));
  if (!prototype.IsObject()) return false;
  // The walk starts at the value's prototype, so an object is never an instance through itself.
  // Primitives are never instances at all.
  Object* current = value.object->Proto();
  for (int depth = 0; current && depth < kMaxProtoDepth; ++depth) {
    if (current == prototype.object) return true;
    current = current->Proto();
  }
  return false;
}

Object* Vm::NewObject(Object* proto) {
  Object* object = heap.Make<Object>();
  // A null proto leaves the object without __proto__, the end of a chain.
  if (proto) object->Define("__proto__", Value::Obj(proto), kDontEnum);
  return object;
}

Object* Vm::NewArray(std::span<const Value> items) {
  Object* array = NewObject(arrayProto);
  array->kind = ObjectKind::Array;
  for (const Value& item : items) array->AppendElement(item);
  array->arrayLength = static_cast<double>(items.size());
  return array;
}

// ToInt32 wraps the request, so 4294967299 gives 3. Elements are cut first when the new length is
// smaller.
void Vm::ArraySetLength(Object* array, double length) {
  int32_t newLength = ToInt32(length);
  if (newLength < static_cast<int32_t>(array->arrayLength)) array->TruncateElements(newLength);
  array->arrayLength = newLength;
}

Object* Vm::NewNativeFunction(NativeFn fn, NativeFn construct) {
  Object* function = NewObject(functionProto);
  function->kind = ObjectKind::Function;
  function->native = fn;
  // When construct is set, Construct runs it instead of fn.
  function->nativeConstruct = construct;
  return function;
}

// Each script function gets a fresh prototype whose constructor points back at it. Unlike
// NewClass, that prototype can be reassigned. scope is the chain the body resolves names in, and
// baseClip is the clip it targets.
Object* Vm::NewScriptFunction(std::shared_ptr<const FunctionDef> def, Scope* scope,
                              Object* baseClip) {
  Object* function = NewObject(functionProto);
  function->kind = ObjectKind::Function;
  function->def = std::move(def);
  function->scope = scope;
  function->baseClip = baseClip;
  Object* prototype = NewObject(objectProto);
  prototype->Define("constructor", Value::Obj(function), kDontEnum);
  function->Define("prototype", Value::Obj(prototype), kDontEnum | kDontDelete);
  return function;
}

namespace {

Value CallScript(Vm& vm, Object* function, const Value& thisValue, std::span<const Value> args,
                 Object* home) {
  const FunctionDef& def = *function->def;
  // The scan runs the first time a definition is called, and its results are cached on the shared
  // definition for every later call.
  if (!def.scanned) {
    LocalNames names = MayName(def);
    def.namesArguments = names.arguments;
    def.namesSuper = names.super;
    def.needsActivation = NeedsActivation(def);
    def.scanned = true;
  }
  // super needs both a home prototype and an object for this.
  bool hasSuper = home && thisValue.IsObject();
  bool superLocal = hasSuper &&
                    !def.Has(FunctionDef::kPreloadSuper | FunctionDef::kSuppressSuper) &&
                    def.namesSuper;
  // A body that cannot see its activation object runs in the scope it was defined in.
  Object* locals = def.needsActivation || superLocal ? vm.heap.Make<Object>() : nullptr;
  Activation act;
  act.code = def.code;
  act.begin = def.begin;
  act.end = def.end;
  act.scope =
      locals ? vm.heap.Make<Scope>(ScopeKind::Local, locals, function->scope) : function->scope;
  act.thisValue = thisValue;
  // A function made without a base clip targets _root.
  act.target = act.baseClip = function->baseClip ? function->baseClip : vm.root;
  act.constantPool = def.constantPool;
  act.callee = function;
  act.home = home;
  act.inFunction = true;
  act.thisSuppressed = def.Has(FunctionDef::kSuppressThis) && !def.Has(FunctionDef::kPreloadThis);
  std::vector<Value>& registers = act.ownRegisters.values;
  // Function2 bodies get the registers they declare, at least one; older function bodies get four.
  registers.resize(def.isFunction2 ? std::max<size_t>(def.registerCount, 1) : 4);
  act.registers = registers.data();
  act.registerCount = registers.size();

  // The arguments array is made for a register, or for a body that may look the name up.
  bool argumentsLocal = def.ArgumentsIsLocal();
  bool wantsArguments = def.Has(FunctionDef::kPreloadArguments) || argumentsLocal;
  Object* arguments = wantsArguments ? vm.NewArray(args) : nullptr;
  if (arguments) {
    arguments->Define("callee", Value::Obj(function), kDontEnum);
    // caller is the function that was running when this call began, or null at the top level.
    arguments->Define("caller", vm.currentCallee ? Value::Obj(vm.currentCallee) : Value::Null(),
                      kDontEnum);
  }
  Object* super = nullptr;
  if (hasSuper && (def.Has(FunctionDef::kPreloadSuper) || superLocal)) {
    super = vm.heap.Make<Object>(ObjectKind::Super);
    super->superThis = thisValue.object;
    super->superHome = home;
  }
  // Preloads fill registers in order from 1. Example: with this and _global preloaded, this goes
  // to r1 and _global to r2. A preload past the register count is dropped but still uses up its
  // number.
  if (def.isFunction2) {
    size_t reg = 1;
    auto preload = [&](Value value) {
      if (reg < act.registerCount) act.registers[reg] = std::move(value);
      ++reg;
    };
    if (def.Has(FunctionDef::kPreloadThis)) preload(thisValue);
    if (def.Has(FunctionDef::kPreloadArguments)) preload(Value::Obj(arguments));
    if (def.Has(FunctionDef::kPreloadSuper)) preload(Value::Obj(super));
    if (def.Has(FunctionDef::kPreloadRoot)) preload(Value::Obj(vm.root));
    // A missing _parent takes no register: _global then lands in its place, as in the player.
    if (def.Has(FunctionDef::kPreloadParent)) {
      Object* base = act.baseClip;
      if (base && base->clip && base->clip->parent) preload(Value::Obj(base->clip->parent));
    }
    if (def.Has(FunctionDef::kPreloadGlobal)) preload(Value::Obj(vm.global));
  }
  if (argumentsLocal) locals->Define("arguments", Value::Obj(arguments));
  if (def.ThisIsLocal()) locals->Define("this", thisValue);
  if (superLocal) locals->Define("super", Value::Obj(super));
  // A parameter with a nonzero register in range goes to that register; one with register 0
  // becomes a local. Missing arguments are undefined.
  for (size_t i = 0; i < def.params.size(); ++i) {
    Value value = i < args.size() ? args[i] : Value();
    uint8_t reg = def.paramRegisters[i];
    if (reg != 0 && reg < act.registerCount)
      act.registers[reg] = std::move(value);
    else if (reg == 0)
      locals->Define(def.params[i], std::move(value));
  }
  // Functions came with version 5; in older movies their code follows version 5 rules.
  struct Restore {
    Vm& vm;
    Object* callee;
    int version;
    ~Restore() {
      vm.currentCallee = callee;
      vm.version = version;
    }
  } restore{vm, vm.currentCallee, vm.version};
  vm.currentCallee = function;
  vm.version = std::max(vm.version, 5);
  return Execute(vm, act);
}

}  // namespace

Value Vm::Call(const Value& function, const Value& thisValue, std::span<const Value> args,
               Object* home) {
  // Calling something that is not a function gives undefined without an error.
  if (!IsFunction(function)) return Value();
  Object* callable = function.object;
  if (callDepth >= maxCallDepth)
    throw ScriptAbort{std::to_string(maxCallDepth) +
                      " levels of recursion were exceeded, the movie's recursion limit"};
  char probe;
  // The address of a local measures stack use against the depth-0 call's address, on the
  // assumption that the stack grows downward.
  auto here = reinterpret_cast<uintptr_t>(&probe);
  if (callDepth == 0) stackBase = here;
  if (stackBase > here && stackBase - here > kStackBudget)
    throw ScriptAbort{"its calls nested so deeply that they would use more than " +
                      std::to_string(kStackBudget >> 20) +
                      " MB of machine stack, the built-in player's limit"};
  ++callDepth;
  struct Leave {
    int& depth;
    ~Leave() { --depth; }
  } leave{callDepth};
  if (callable->native) return callable->native(*this, thisValue, args);
  return CallScript(*this, callable, thisValue, args, home);
}

Value Vm::CallMethod(const Value& target, const PropertyName& name, std::span<const Value> args) {
  // home receives the object the method was found on, so a super inside that method starts above
  // it.
  Object* home = nullptr;
  bool found = false;
  Value method;
  Value thisValue = target;
  if (target.IsObject() && target.object->kind == ObjectKind::Super) {
    Object* start = target.object->superHome ? target.object->superHome->Proto() : nullptr;
    thisValue = Value::Obj(target.object->superThis);
    if (start) method = FindProperty(start, name, found, thisValue, &home);
  } else if (target.IsObject()) {
    method = FindProperty(target.object, name, found, target, &home);
  } else if (target.IsNullish()) {
    return Value();
  } else {
    // Primitives find their methods on the wrapper prototypes, but this stays the primitive value
    // itself.
    method = GetMember(target, name);
  }
  return Call(method, thisValue, args, home);
}

Value Vm::Construct(const Value& constructor, std::span<const Value> args) {
  if (!IsFunction(constructor)) return Value();
  Object* function = constructor.object;
  Value prototype = GetProperty(function, "prototype", constructor);
  // A prototype that is not an object falls back to objectProto.
  Object* object = NewObject(prototype.IsObject() ? prototype.object : objectProto);
  object->Define("__constructor__", constructor, kDontEnum);
  // constructor is set on the instance only before version 7; __constructor__ is always set.
  if (version < 7) object->Define("constructor", constructor, kDontEnum);
  Value thisValue = Value::Obj(object);
  if (function->nativeConstruct) {
    Value result = function->nativeConstruct(*this, thisValue, args);
    // A native constructor may return its own object; any other result gives the new object.
    return result.IsObject() ? result : thisValue;
  }
  // The prototype is passed as home so that super in the constructor reaches the parent class. The
  // script's return value is ignored.
  Call(constructor, thisValue, args, prototype.IsObject() ? prototype.object : nullptr);
  return thisValue;
}

// From version 5, names not found on the clip go on to the global object; older movies get the
// clip scope alone.
Scope* Vm::FrameScope(Object* clip) {
  Scope* globals = version >= 5 ? heap.Make<Scope>(ScopeKind::Global, global, nullptr) : nullptr;
  return heap.Make<Scope>(ScopeKind::Target, clip, globals);
}

// Anything not reachable from these roots is freed, including clips that only queued actions,
// registered classes or pending loads would reach.
void Vm::Collect() {
  std::vector<GcCell*> roots = {global,      objectProto,  functionProto, arrayProto, stringProto,
                                numberProto, booleanProto, clipProto,     errorProto, root};
  if (bitmapDataProto) roots.push_back(bitmapDataProto);
  for (const QueuedAction& action : queue) roots.push_back(action.clip);
  for (auto& [character, constructor] : registeredClasses) roots.push_back(constructor);
  for (const ClipLoad& load : clipLoads) roots.push_back(load.loader);
  timers.Trace(roots);
  input.Trace(roots);
  sounds.Trace(roots);
  heap.Collect(roots);
  // The recount makes the property limit measure live properties rather than every property ever
  // created.
  propertyCount = heap.CountProperties();
}

}  // namespace vantrel::player
