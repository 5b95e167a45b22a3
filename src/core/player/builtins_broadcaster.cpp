/*
 * Gives an object broadcaster behaviour: a hidden _listeners array and three methods that add,
 * remove and message its entries. MakeBroadcaster installs these from native code, and
 * AsBroadcaster.initialize installs them from script. The methods share state only through
 * _listeners, which they read through the VM on every call, so a script that replaces that array
 * changes which list they use. Listeners match by pointer for objects and by value for primitives.
 */
#include <string>

#include "core/player/vm.h"

namespace vantrel::player {
namespace {

bool SameListener(const Value& a, const Value& b) {
  // Values of different types never match. Types other than the four checked match whenever the
  // types agree.
  if (a.type != b.type) return false;
  switch (a.type) {
    case ValueType::Object:
      return a.object == b.object;
    case ValueType::String:
      return a.string == b.string;
    case ValueType::Number:
      return a.number == b.number;
    case ValueType::Boolean:
      return a.boolean == b.boolean;
    default:
      return true;
  }
}

Object* ListenersOf(Vm& vm, const Value& self) {
  if (!self.IsObject()) return nullptr;
  Value list = vm.GetMember(self, "_listeners");
  return list.IsObject() && list.object->kind == ObjectKind::Array ? list.object : nullptr;
}

std::vector<Value> Items(Vm& vm, Object* array) {
  std::vector<Value> items;
  for (double i = 0; i < array->arrayLength; ++i)
    items.push_back(vm.GetMember(Value::Obj(array), NumberToString(i)));
  return items;
}

void SetItems(Vm& vm, Object* array, const std::vector<Value>& items) {
  vm.ArraySetLength(array, 0);
  for (size_t i = 0; i < items.size(); ++i) vm.PutProperty(array, std::to_string(i), items[i]);
}

bool RemoveListener(Vm& vm, Object* list, const Value& listener) {
  // Only the first match is removed, and then the whole list is rewritten.
  std::vector<Value> items = Items(vm, list);
  for (auto it = items.begin(); it != items.end(); ++it) {
    if (SameListener(*it, listener)) {
      items.erase(it);
      SetItems(vm, list, items);
      return true;
    }
  }
  return false;
}

// A listener is kept once: adding it again moves it to the end.
Value AddListenerMethod(Vm& vm, Value self, std::span<const Value> args) {
  Object* list = ListenersOf(vm, self);
  if (!list) return Value::Bool(false);
  RemoveListener(vm, list, Arg(args, 0));
  // The listener is appended at index arrayLength, after any earlier entry for it has been
  // removed.
  vm.PutProperty(list, NumberToString(list->arrayLength), Arg(args, 0));
  return Value::Bool(true);
}

Value RemoveListenerMethod(Vm& vm, Value self, std::span<const Value> args) {
  Object* list = ListenersOf(vm, self);
  return Value::Bool(list && RemoveListener(vm, list, Arg(args, 0)));
}

// Listeners added or removed by a handler take effect from the next message.
Value BroadcastMessageMethod(Vm& vm, Value self, std::span<const Value> args) {
  Object* list = ListenersOf(vm, self);
  if (!list || args.empty()) return Value();
  std::string name = vm.ToString(args[0]);
  for (const Value& listener : Items(vm, list)) {
    Value handler = vm.GetMember(listener, name);
    // Each listener's member named by the first argument is called with the listener as this and
    // the remaining arguments.
    vm.Call(handler, listener, args.subspan(1));
  }
  return Value();
}

Value InitializeBroadcaster(Vm& vm, Value, std::span<const Value> args) {
  Value target = Arg(args, 0);
  if (target.IsObject()) MakeBroadcaster(vm, target.object);
  return Value();
}

}  // namespace

void MakeBroadcaster(Vm& vm, Object* target) {
  target->Define("_listeners", Value::Obj(vm.NewArray()), kDontEnum);
  DefineMethod(vm, target, "addListener", AddListenerMethod);
  DefineMethod(vm, target, "removeListener", RemoveListenerMethod);
  DefineMethod(vm, target, "broadcastMessage", BroadcastMessageMethod);
}

void InstallAsBroadcaster(Vm& vm) {
  // Calling AsBroadcaster itself does nothing; its methods act on whatever object they are called
  // on.
  Object* broadcaster =
      vm.NewNativeFunction([](Vm&, Value, std::span<const Value>) { return Value(); });
  DefineMethod(vm, broadcaster, "initialize", InitializeBroadcaster);
  DefineMethod(vm, broadcaster, "addListener", AddListenerMethod);
  DefineMethod(vm, broadcaster, "removeListener", RemoveListenerMethod);
  DefineMethod(vm, broadcaster, "broadcastMessage", BroadcastMessageMethod);
  vm.global->Define("AsBroadcaster", Value::Obj(broadcaster), kDontEnum);
}

}  // namespace vantrel::player
