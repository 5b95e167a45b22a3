/*
 * Installs the Object, Function and Error constructors, their prototype methods and the global
 * ASSetPropFlags into a Vm. InstallObjectBuiltins wires each constructor's prototype property and
 * the prototype's constructor back-link, then attaches the native functions defined above it.
 * Calling and constructing use separate functions, which differ mainly in what they return for
 * null or undefined. Own-property lookups follow vm.CaseSensitive() throughout, and an object with
 * a native or a def counts as callable wherever callability is checked.
 */
#include <cmath>

#include "core/player/vm.h"

namespace vantrel::player {
namespace {

Object* ThisObject(const Value& thisValue) {
  return thisValue.IsObject() ? thisValue.object : nullptr;
}

// Without new, an object argument passes through unchanged, other non-nullish values are boxed by
// vm.ToObject, and null or undefined give a new object.
Value ObjectCall(Vm& vm, Value, std::span<const Value> args) {
  Value value = Arg(args, 0);
  if (value.IsObject()) return value;
  if (!value.IsNullish()) return Value::Obj(vm.ToObject(value));
  return Value::Obj(vm.NewObject(nullptr));
}

// Under new the VM supplies thisValue, which is returned for null or undefined; an object or
// primitive argument replaces it just as in ObjectCall.
Value ObjectConstruct(Vm& vm, Value thisValue, std::span<const Value> args) {
  Value value = Arg(args, 0);
  if (value.IsObject()) return value;
  if (!value.IsNullish()) return Value::Obj(vm.ToObject(value));
  return thisValue;
}

Value ObjectToString(Vm& vm, Value thisValue, std::span<const Value>) {
  Object* object = ThisObject(thisValue);
  // Anything carrying a native or def reads as a function; every other this value, primitives
  // included, reads as a plain object.
  if (object && (object->native || object->def)) return Value::Str("[type Function]");
  return Value::Str("[object Object]");
}

Value ObjectValueOf(Vm&, Value thisValue, std::span<const Value>) {
  return thisValue;
}

Value HasOwnProperty(Vm& vm, Value thisValue, std::span<const Value> args) {
  Object* object = ThisObject(thisValue);
  if (!object || args.empty()) return Value::Bool(false);
  std::string name = vm.ToString(Arg(args, 0));
  if (object->FindOwn(name, vm.CaseSensitive())) return Value::Bool(true);
  // Arrays report length as their own even when no such property is stored.
  return Value::Bool(object->kind == ObjectKind::Array && name == "length");
}

Value IsPrototypeOf(Vm&, Value thisValue, std::span<const Value> args) {
  Object* object = ThisObject(thisValue);
  Value value = Arg(args, 0);
  if (!object || !value.IsObject()) return Value::Bool(false);
  // The walk starts at the argument's prototype, so an object is never its own prototype; the
  // 256-link cap ends the walk on over-long or cyclic chains.
  Object* current = value.object->Proto();
  for (int depth = 0; current && depth < 256; ++depth, current = current->Proto())
    if (current == object) return Value::Bool(true);
  return Value::Bool(false);
}

Value PropertyIsEnumerable(Vm& vm, Value thisValue, std::span<const Value> args) {
  Object* object = ThisObject(thisValue);
  if (!object) return Value::Bool(false);
  Property* property = object->FindOwn(vm.ToString(Arg(args, 0)), vm.CaseSensitive());
  return Value::Bool(property && !(property->flags & kDontEnum));
}

// Turns an own property into an accessor. The getter must be callable; the setter may be null,
// undefined or callable, and anything else returns false with no change. Example: addProperty("x",
// getFn, null) on an object without x defines x with flags 0, clears its stored value and leaves
// the setter null.
Value AddProperty(Vm& vm, Value thisValue, std::span<const Value> args) {
  Object* object = ThisObject(thisValue);
  std::string name = vm.ToString(Arg(args, 0));
  Value getter = Arg(args, 1), setter = Arg(args, 2);
  auto callable = [](const Value& v) {
    return v.IsObject() && (v.object->native || v.object->def);
  };
  if (!object || name.empty() || !callable(getter)) return Value::Bool(false);
  if (!setter.IsNullish() && !callable(setter)) return Value::Bool(false);
  Property* existing = object->FindOwn(name, vm.CaseSensitive());
  // An existing property keeps its flags; a new one starts with none.
  uint8_t flags = existing ? existing->flags : 0;
  if (!existing) {
    object->Define(name, Value(), flags);
    // Looked up case-sensitively because the entry was just defined under this exact spelling.
    existing = object->FindOwn(name, true);
  }
  existing->value = Value();
  existing->getter = getter.object;
  existing->setter = callable(setter) ? setter.object : nullptr;
  return Value::Bool(true);
}

// One watcher per name: watching a name again replaces its callback and user data instead of
// adding a second entry.
Value Watch(Vm& vm, Value thisValue, std::span<const Value> args) {
  Object* object = ThisObject(thisValue);
  Value callback = Arg(args, 1);
  if (!object || args.empty() || !callback.IsObject() ||
      !(callback.object->native || callback.object->def))
    return Value::Bool(false);
  std::string name = vm.ToString(args[0]);
  if (Object::Watcher* existing = object->FindWatcher(name, vm.CaseSensitive())) {
    existing->callback = callback;
    existing->userData = Arg(args, 2);
  } else {
    object->watchers.push_back({name, callback, Arg(args, 2)});
  }
  return Value::Bool(true);
}

Value Unwatch(Vm& vm, Value thisValue, std::span<const Value> args) {
  Object* object = ThisObject(thisValue);
  if (!object || args.empty()) return Value::Bool(false);
  Object::Watcher* watcher = object->FindWatcher(vm.ToString(args[0]), vm.CaseSensitive());
  if (!watcher) return Value::Bool(false);
  // The watcher pointer becomes an index by its offset from watchers.data(), so the entry can be
  // erased.
  object->watchers.erase(object->watchers.begin() + (watcher - object->watchers.data()));
  return Value::Bool(true);
}

// The first argument becomes this, or vm.root when it is null or undefined, and the remaining
// arguments are passed on.
Value FunctionCall(Vm& vm, Value thisValue, std::span<const Value> args) {
  Value self = Arg(args, 0);
  std::span<const Value> rest = args.size() > 1 ? args.subspan(1) : std::span<const Value>();
  return vm.Call(thisValue, self.IsNullish() ? Value::Obj(vm.root) : self, rest);
}

Value FunctionApply(Vm& vm, Value thisValue, std::span<const Value> args) {
  Value self = Arg(args, 0);
  std::vector<Value> list;
  Value array = Arg(args, 1);
  if (array.IsObject()) {
    // Any object with a numeric length is read as an array, and a non-object second argument
    // passes no arguments. Example: length 2.5 reads indices 0, 1 and 2, since 2 < 2.5.
    double length = vm.ToNumber(vm.GetMember(array, "length"));
    for (double i = 0; i < length && i < kMaxArrayLength; ++i)
      list.push_back(vm.GetMember(array, NumberToString(i)));
  }
  return vm.Call(thisValue, self.IsNullish() ? Value::Obj(vm.root) : self, list);
}

// Calling and constructing Function both return the first argument unchanged, or a new object when
// there is none.
Value FunctionCtor(Vm& vm, Value, std::span<const Value> args) {
  if (!args.empty()) return args[0];
  return Value::Obj(vm.NewObject(nullptr));
}

Value ErrorConstruct(Vm& vm, Value thisValue, std::span<const Value> args) {
  // Only a defined argument becomes an own message; otherwise message is inherited from the Error
  // prototype, which holds "Error".
  if (thisValue.IsObject() && !Arg(args, 0).IsUndefined())
    thisValue.object->SetOwn("message", Arg(args, 0), vm.CaseSensitive());
  return thisValue;
}

Value ErrorCall(Vm& vm, Value, std::span<const Value> args) {
  // Calling Error without new builds the object on errorProto and then runs the construct path on
  // it.
  Object* error = vm.NewObject(vm.errorProto);
  return ErrorConstruct(vm, Value::Obj(error), args);
}

Value ErrorToString(Vm& vm, Value thisValue, std::span<const Value>) {
  // Only the message is rendered; name is not read.
  return Value::Str(vm.ToString(vm.GetMember(thisValue, "message")));
}

// ASSetPropFlags(object, names, set, clear): names is null (all), a list text or an array.
Value SetPropFlags(Vm& vm, Value, std::span<const Value> args) {
  Value target = Arg(args, 0);
  if (!target.IsObject()) return Value();
  Object* object = target.object;
  // Only the low three flag bits can be set or cleared. Example: flags 3 with set 1 and clear 2
  // gives (3 & ~2) | 1 = 1.
  uint8_t set = static_cast<uint8_t>(ToInt32(vm.ToNumber(Arg(args, 2))) & 7);
  uint8_t clear = static_cast<uint8_t>(ToInt32(vm.ToNumber(Arg(args, 3))) & 7);
  std::vector<std::string> names;
  Value list = Arg(args, 1);
  // Only null selects every key; undefined and other non-objects fall through to the comma-list
  // branch.
  if (list.IsNull()) {
    names = object->Keys(false);
  } else if (list.IsObject()) {
    double length = vm.ToNumber(vm.GetMember(list, "length"));
    for (double i = 0; i < length && i < kMaxArrayLength; ++i)
      names.push_back(vm.ToString(vm.GetMember(list, NumberToString(i))));
  } else {
    std::string text = vm.ToString(list);
    size_t start = 0;
    // The <= test lets the piece after the last comma through, so "a,b," yields a, b and an empty
    // name, and empty text yields one empty name.
    while (start <= text.size()) {
      size_t comma = text.find(',', start);
      if (comma == std::string::npos) comma = text.size();
      names.push_back(text.substr(start, comma - start));
      start = comma + 1;
    }
  }
  // Names that are not own properties are skipped without error.
  for (const std::string& name : names)
    if (Property* property = object->FindOwn(name, vm.CaseSensitive()))
      property->flags = static_cast<uint8_t>((property->flags & ~clear) | set);
  return Value();
}

}  // namespace

void InstallObjectBuiltins(Vm& vm) {
  Object* objectProto = vm.objectProto;
  Object* object = vm.NewNativeFunction(ObjectCall, ObjectConstruct);
  // The prototype gets kDontEnum, kDontDelete and kReadOnly, while the constructor back-link gets
  // only kDontEnum; the Function and Error blocks below repeat this pattern.
  object->Define("prototype", Value::Obj(objectProto), kDontEnum | kDontDelete | kReadOnly);
  objectProto->Define("constructor", Value::Obj(object), kDontEnum);
  DefineMethod(vm, objectProto, "toString", ObjectToString);
  DefineMethod(vm, objectProto, "toLocaleString", ObjectToString);
  DefineMethod(vm, objectProto, "valueOf", ObjectValueOf);
  DefineMethod(vm, objectProto, "hasOwnProperty", HasOwnProperty);
  DefineMethod(vm, objectProto, "isPrototypeOf", IsPrototypeOf);
  DefineMethod(vm, objectProto, "isPropertyEnumerable", PropertyIsEnumerable);
  DefineMethod(vm, objectProto, "addProperty", AddProperty);
  DefineMethod(vm, objectProto, "watch", Watch);
  DefineMethod(vm, objectProto, "unwatch", Unwatch);
  DefineMethod(vm, object, "registerClass", RegisterClass);
  vm.global->Define("Object", Value::Obj(object), kDontEnum);

  Object* function = vm.NewNativeFunction(FunctionCtor, FunctionCtor);
  function->Define("prototype", Value::Obj(vm.functionProto), kDontEnum | kDontDelete | kReadOnly);
  vm.functionProto->Define("constructor", Value::Obj(function), kDontEnum);
  DefineMethod(vm, vm.functionProto, "call", FunctionCall);
  DefineMethod(vm, vm.functionProto, "apply", FunctionApply);
  vm.global->Define("Function", Value::Obj(function), kDontEnum);

  // errorProto is created before the Error constructor that refers to it.
  vm.errorProto = vm.NewObject();
  Object* error = vm.NewNativeFunction(ErrorCall, ErrorConstruct);
  error->Define("prototype", Value::Obj(vm.errorProto), kDontEnum | kDontDelete | kReadOnly);
  vm.errorProto->Define("constructor", Value::Obj(error), kDontEnum);
  vm.errorProto->Define("message", Value::Str("Error"), kDontEnum);
  vm.errorProto->Define("name", Value::Str("Error"), kDontEnum);
  DefineMethod(vm, vm.errorProto, "toString", ErrorToString);
  vm.global->Define("Error", Value::Obj(error), kDontEnum);
  DefineMethod(vm, vm.global, "ASSetPropFlags", SetPropFlags);
}

}  // namespace vantrel::player
