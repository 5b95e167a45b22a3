/*
 * Builds the script-visible Array function, its prototype methods and the sort flag constants.
 * Most methods work through the VM's member access: Length reads and clamps the length property,
 * Items copies indices 0..length-1 into a vector, the method edits that vector, and Replace writes
 * it back and resets length. Because of this they also run on non-array objects that carry a
 * length. Push alone writes straight into an Object's element storage, when PlainDenseArray finds
 * no watchers or holes. Sort and sortOn both end in Finish, which orders indices with
 * PlayerSortOrder and then applies UNIQUESORT and RETURNINDEXEDARRAY. InstallArrayBuiltins creates
 * vm.arrayProto, so it has to run before anything uses that prototype.
 */
#include <algorithm>
#include <cmath>
#include <functional>

#include "core/player/case_map.h"
#include "core/player/sort_order.h"
#include "core/player/vm.h"

namespace vantrel::player {
namespace {

// Bit flags that scripts OR together in sort and sortOn arguments; InstallArrayBuiltins publishes
// the same values as Array.CASEINSENSITIVE and the other constants. For example, 1 | 2 = 3 sorts
// case-insensitively in descending order.
constexpr int kCaseInsensitive = 1, kDescending = 2, kUniqueSort = 4, kReturnIndexedArray = 8,
              kNumeric = 16;

double Length(Vm& vm, const Value& array) {
  // The length is read through the VM, so getters run and non-arrays work. NaN or a negative value
  // gives 0, fractions are floored, and the result is capped at kMaxArrayLength, which keeps every
  // loop bound finite. For example, 3.7 gives 3 and -1 gives 0.
  double length = vm.ToNumber(vm.GetMember(array, "length"));
  if (std::isnan(length) || length < 0) return 0;
  return std::min(std::floor(length), kMaxArrayLength);
}

Value At(Vm& vm, const Value& array, double index) {
  // Elements are addressed by property name, with the index converted by NumberToString, so each
  // read or write goes through the VM's getters, setters and prototypes.
  return vm.GetMember(array, NumberToString(index));
}

void Put(Vm& vm, const Value& array, double index, Value value) {
  vm.SetMember(array, NumberToString(index), std::move(value));
}

std::vector<Value> Items(Vm& vm, const Value& array) {
  // The returned vector always has exactly Length entries, because a hole is read like any other
  // index.
  std::vector<Value> items;
  double length = Length(vm, array);
  for (double i = 0; i < length; ++i) items.push_back(At(vm, array, i));
  return items;
}

void Replace(Vm& vm, const Value& array, const std::vector<Value>& items) {
  // Non-objects are left untouched. Cutting the array to 0 first drops every old element, so a
  // shorter list leaves no stale tail. Length is set after the writes, so it ends equal to
  // items.size().
  if (!array.IsObject()) return;
  vm.ArraySetLength(array.object, 0);
  for (size_t i = 0; i < items.size(); ++i) Put(vm, array, static_cast<double>(i), items[i]);
  vm.SetMember(array, "length", Value::Num(static_cast<double>(items.size())));
}

Value ArrayConstruct(Vm& vm, Value thisValue, std::span<const Value> args) {
  // Under new, thisValue is the fresh object and is turned into an array; otherwise a new array is
  // made. A single numeric argument sets the length instead of being stored: new Array(3) has
  // length 3 and no elements, while new Array("3") holds one element.
  Object* array = thisValue.IsObject() ? thisValue.object : vm.NewArray();
  array->kind = ObjectKind::Array;
  if (args.size() == 1 && args[0].IsNumber()) {
    vm.ArraySetLength(array, args[0].number);
    return Value::Obj(array);
  }
  for (const Value& arg : args) array->AppendElement(arg);
  array->arrayLength = static_cast<double>(args.size());
  return Value::Obj(array);
}

Value ArrayCall(Vm& vm, Value, std::span<const Value> args) {
  // Calling Array without new always builds on a fresh array and ignores the receiver.
  return ArrayConstruct(vm, Value::Obj(vm.NewArray()), args);
}

// An array that holds all its elements densely, with nothing to run when one is written.
Object* PlainDenseArray(const Value& self) {
  if (!self.IsObject()) return nullptr;
  Object* array = self.object;
  if (array->kind != ObjectKind::Array || !array->DenseElements() || !array->watchers.empty())
    return nullptr;
  // A length above the stored element count means trailing holes, for example after new Array(5).
  // Appending to storage would then put values at index 0 instead of 5, so such arrays take the
  // slow path.
  if (array->arrayLength != static_cast<double>(array->Elements().size())) return nullptr;
  return array;
}

Value Push(Vm& vm, Value self, std::span<const Value> args) {
  // The fast path appends to element storage while the new length stays within kMaxArrayLength.
  // Otherwise each value is written through SetMember at length, length+1 and so on, and length is
  // set last. For example, pushing 2 values onto length 3 writes indices 3 and 4 and returns 5.
  if (Object* array = PlainDenseArray(self);
      array && array->arrayLength + static_cast<double>(args.size()) <= kMaxArrayLength) {
    for (const Value& value : args) array->AppendElement(value);
    array->arrayLength = static_cast<double>(array->Elements().size());
    return Value::Num(array->arrayLength);
  }
  double length = Length(vm, self);
  for (const Value& value : args) Put(vm, self, length++, value);
  vm.SetMember(self, "length", Value::Num(length));
  return Value::Num(length);
}

Value Pop(Vm& vm, Value self, std::span<const Value>) {
  double length = Length(vm, self);
  // An empty or non-array-like receiver returns an empty Value and keeps its length.
  if (length == 0) return Value();
  Value last = At(vm, self, length - 1);
  // The last element is deleted rather than only cut off by the new length, so a plain object with
  // a length loses it as well.
  if (self.IsObject()) vm.DeleteMember(self.object, NumberToString(length - 1));
  vm.SetMember(self, "length", Value::Num(length - 1));
  return last;
}

Value Shift(Vm& vm, Value self, std::span<const Value>) {
  // Every remaining element is rewritten one index lower through Replace, so each call costs time
  // linear in the length.
  std::vector<Value> items = Items(vm, self);
  if (items.empty()) return Value();
  Value first = items.front();
  items.erase(items.begin());
  Replace(vm, self, items);
  return first;
}

// Reverse and unshift write each element as a fresh property, so it moves to the front of
// the enumeration order; only an element that cannot be deleted keeps its place.
void Renew(Vm& vm, const Value& array, double index, Value value) {
  if (array.IsObject()) vm.DeleteMember(array.object, NumberToString(index));
  Put(vm, array, index, std::move(value));
}

Value Unshift(Vm& vm, Value self, std::span<const Value> args) {
  std::vector<Value> items = Items(vm, self);
  double shift = static_cast<double>(args.size());
  // Items is a snapshot, so no move reads a value that was already overwritten. For example, [a,
  // b].unshift(x, y) writes b at 3 and a at 2, then x at 0 and y at 1, and returns 4.
  for (size_t i = items.size(); i-- > 0;) Renew(vm, self, static_cast<double>(i) + shift, items[i]);
  for (size_t i = 0; i < args.size(); ++i) Renew(vm, self, static_cast<double>(i), args[i]);
  double length = static_cast<double>(items.size()) + shift;
  vm.SetMember(self, "length", Value::Num(length));
  return Value::Num(length);
}

double ClampIndex(Vm& vm, const Value& value, double length, double fallback) {
  // Undefined gives the fallback, NaN gives 0, fractions truncate toward zero, negatives count
  // back from length, and the result is clamped into 0..length. With length 5: -2 gives 3, -9
  // gives 0, 7 gives 5 and 2.9 gives 2.
  if (value.IsUndefined()) return fallback;
  double index = vm.ToNumber(value);
  if (std::isnan(index)) index = 0;
  index = std::trunc(index);
  if (index < 0) index = std::max(0.0, length + index);
  return std::min(index, length);
}

Value Slice(Vm& vm, Value self, std::span<const Value> args) {
  std::vector<Value> items = Items(vm, self);
  double length = static_cast<double>(items.size());
  double start = ClampIndex(vm, Arg(args, 0), length, 0);
  // End defaults to length, so slice(start) copies to the end. Both bounds lie in 0..length, so
  // every index read below is inside items. When start >= end the result is empty.
  double end = ClampIndex(vm, Arg(args, 1), length, length);
  std::vector<Value> out;
  for (double i = start; i < end; ++i) out.push_back(items[static_cast<size_t>(i)]);
  return Value::Obj(vm.NewArray(out));
}

Value Splice(Vm& vm, Value self, std::span<const Value> args) {
  // With no start, splice changes nothing and returns an empty Value rather than an empty array.
  if (args.empty() || args[0].IsUndefined()) return Value();
  std::vector<Value> items = Items(vm, self);
  double length = static_cast<double>(items.size());
  double start = ClampIndex(vm, args[0], length, 0);
  // Without a count, everything from start to the end is removed.
  double count = length - start;
  if (args.size() > 1) {
    // An undefined or negative count leaves the array alone and returns nothing.
    if (args[1].IsUndefined()) return Value();
    double wanted = vm.ToNumber(args[1]);
    if (wanted < 0) return Value();
    // NaN fails the negative test above, so it is caught here and removes nothing.
    if (std::isnan(wanted)) wanted = 0;
    // Clamped so that start + count never passes length, which keeps the iterator arithmetic below
    // inside items. For example, with length 5, splice(3, 10) removes 2 elements.
    count = std::min(std::trunc(wanted), length - start);
  }
  auto first = items.begin() + static_cast<ptrdiff_t>(start);
  std::vector<Value> removed(first, first + static_cast<ptrdiff_t>(count));
  items.erase(first, first + static_cast<ptrdiff_t>(count));
  // The new values go where the removed ones were; Replace then writes the whole list back.
  if (args.size() > 2)
    items.insert(items.begin() + static_cast<ptrdiff_t>(start), args.begin() + 2, args.end());
  Replace(vm, self, items);
  return Value::Obj(vm.NewArray(removed));
}

// Joining reads the stored elements only: neither those a prototype lends nor properties
// added with getters.
Value OwnAt(Vm& vm, const Value& array, double index) {
  if (!array.IsObject()) return Value();
  // The lookup follows the VM's case-sensitivity setting, and a property with a getter reads as an
  // empty Value.
  Property* own = array.object->FindOwn(NumberToString(index), vm.CaseSensitive());
  return own && !own->getter ? own->value : Value();
}

std::string JoinItems(Vm& vm, const Value& self, const std::string& separator) {
  std::string out;
  double length = Length(vm, self);
  for (double i = 0; i < length; ++i) {
    // A separator goes before every element after the first, so length n always gives n-1
    // separators.
    if (i > 0) out += separator;
    Value item = OwnAt(vm, self, i);
    // Below version 7 an undefined element adds nothing, while null is always converted. For
    // example, [1, undefined, 3] joined with "-" gives "1--3" there.
    if (!item.IsNullish())
      out += vm.ToString(item);
    else if (vm.version >= 7 || item.IsNull())
      out += vm.ToString(item);
    // The size is checked after each element, so a huge array or separator aborts with ScriptAbort
    // instead of growing without bound.
    if (out.size() > kMaxStringBytes) throw ScriptAbort{"a string grew too large"};
  }
  return out;
}

Value Join(Vm& vm, Value self, std::span<const Value> args) {
  // A missing or undefined separator means a comma; any other value, null included, is converted
  // to text.
  std::string separator = Arg(args, 0).IsUndefined() ? "," : vm.ToString(args[0]);
  return Value::Str(JoinItems(vm, self, separator));
}

Value ToStringMethod(Vm& vm, Value self, std::span<const Value>) {
  return Value::Str(JoinItems(vm, self, ","));
}

Value Reverse(Vm& vm, Value self, std::span<const Value>) {
  std::vector<Value> items = Items(vm, self);
  // Pairs are swapped from both ends inward on the snapshot, each written through Renew. With 5
  // items the pairs are (0,4) and (1,3), and index 2 is not written. The same array is returned.
  for (size_t low = 0, high = items.size(); low + 1 < high; ++low) {
    --high;
    Renew(vm, self, static_cast<double>(low), items[high]);
    Renew(vm, self, static_cast<double>(high), items[low]);
  }
  return self;
}

Value Concat(Vm& vm, Value self, std::span<const Value> args) {
  std::vector<Value> items = Items(vm, self);
  for (const Value& arg : args) {
    // Only objects of kind Array are spread, one level deep; other objects, including array-likes
    // with a length, are added as single items. The receiver is not changed.
    if (arg.IsObject() && arg.object->kind == ObjectKind::Array) {
      auto more = Items(vm, arg);
      items.insert(items.end(), more.begin(), more.end());
    } else {
      items.push_back(arg);
    }
  }
  return Value::Obj(vm.NewArray(items));
}

// NaN goes after every other number.
int CompareNumbers(double x, double y) {
  // isnan(x) - isnan(y) is 1 when only x is NaN, -1 when only y is, and 0 when both are.
  if (std::isnan(x) || std::isnan(y)) return std::isnan(x) - std::isnan(y);
  return x < y ? -1 : (x > y ? 1 : 0);
}

std::vector<uint16_t> FoldedUnits(Vm& vm, const Value& value) {
  // From version 6 the text is split into UTF-8 units folded with LowerCaseUnit; earlier versions
  // fold each byte with LowerCaseByte. CompareKeys then compares the unit vectors
  // lexicographically.
  bool utf8 = vm.version >= 6;
  std::vector<uint16_t> units = ToUnits(vm.ToString(value), utf8);
  for (auto& unit : units) unit = utf8 ? LowerCaseUnit(unit) : LowerCaseByte(unit);
  return units;
}

int Sign(bool less, bool greater) {
  return less ? -1 : (greater ? 1 : 0);
}

// Two numbers compare by value under NUMERIC; anything else compares as text, folded to
// lower case under CASEINSENSITIVE.
int CompareKeys(Vm& vm, const Value& a, const Value& b, int flags) {
  int result;
  // NUMERIC applies only when both keys are numbers. A number against a string falls through to
  // the text comparison, and without NUMERIC 10 sorts before 9 as text.
  if ((flags & kNumeric) && a.IsNumber() && b.IsNumber()) {
    result = CompareNumbers(a.number, b.number);
  } else if (flags & kCaseInsensitive) {
    std::vector<uint16_t> x = FoldedUnits(vm, a), y = FoldedUnits(vm, b);
    result = Sign(x < y, y < x);
  } else {
    // Plain text compares with std::string ordering, character code by character code, so "B"
    // sorts before "a".
    std::string x = vm.ToString(a), y = vm.ToString(b);
    result = Sign(x < y, y < x);
  }
  // DESCENDING negates the result, so keys that compare equal stay equal.
  return (flags & kDescending) ? -result : result;
}

// Sorts the items by compare and applies the flags that concern the whole sort: the array
// stays as it is when UNIQUESORT finds two equal items (0 is returned), and
// RETURNINDEXEDARRAY gives the sorted indices instead of reordering the array.
Value Finish(Vm& vm, Value self, const std::vector<Value>& items, int flags,
             const std::function<int(size_t, size_t)>& compare) {
  bool duplicate = false;
  // Any comparison of two different indices that returns 0 marks the items as having a duplicate.
  std::vector<size_t> order = PlayerSortOrder(items.size(), [&](size_t a, size_t b) {
    int result = compare(a, b);
    if (result == 0 && a != b) duplicate = true;
    return result;
  });
  // Returning 0 here skips the write-back, so the array keeps its old order.
  if ((flags & kUniqueSort) && duplicate) return Value::Num(0);
  std::vector<Value> sorted;
  // With RETURNINDEXEDARRAY the order itself becomes the result: items [c, a, b] give [1, 2, 0],
  // and self is not modified.
  for (size_t index : order)
    sorted.push_back(flags & kReturnIndexedArray ? Value::Num(static_cast<double>(index))
                                                 : items[index]);
  if (flags & kReturnIndexedArray) return Value::Obj(vm.NewArray(sorted));
  Replace(vm, self, sorted);
  return self;
}

int CallCompare(Vm& vm, const Value& function, const Value& a, const Value& b, int flags) {
  // The compare function is called with an empty Value as this and the two items, and its result
  // is reduced to a sign. DESCENDING also reverses a custom comparison.
  Value pair[] = {a, b};
  double order = vm.ToNumber(vm.Call(function, Value(), pair));
  int result = order < 0 ? -1 : (order > 0 ? 1 : 0);  // NaN counts as equal
  return (flags & kDescending) ? -result : result;
}

int FlagsArg(Vm& vm, const Value& value) {
  // Flags are the argument's 32-bit integer form from ToInt32.
  return ToInt32(vm.ToNumber(value));
}

// sort(), sort(flags), sort(compareFunction[, flags]); a second number also counts as the
// flags after a first one. Any other first argument sorts nothing.
Value Sort(Vm& vm, Value self, std::span<const Value> args) {
  Value first = Arg(args, 0), second = Arg(args, 1);
  // Strings, booleans and other non-object, non-number first arguments return an empty Value
  // without touching the array.
  if (!args.empty() && !first.IsObject() && !first.IsNumber()) return Value();
  // Flags come from a numeric second argument; otherwise a numeric first argument is the flags.
  // sort(2) sorts descending, sort(f, 2) calls f and reverses its results, and sort(3, 2) uses
  // flags 2.
  int flags = second.IsNumber() ? FlagsArg(vm, second) : 0;
  if (first.IsNumber() && !second.IsNumber()) flags = FlagsArg(vm, first);
  std::vector<Value> items = Items(vm, self);
  if (first.IsObject()) {
    // An object that cannot be called leaves the array alone.
    if (first.object->kind != ObjectKind::Function) return self;
    // The comparator reads the local snapshot items, so a compare function that edits the array
    // does not change what is being sorted.
    return Finish(vm, self, items, flags, [&](size_t a, size_t b) {
      return CallCompare(vm, first, items[a], items[b], flags);
    });
  }
  return Finish(vm, self, items, flags,
                [&](size_t a, size_t b) { return CompareKeys(vm, items[a], items[b], flags); });
}

// sortOn reads each field as the item stores it: not through its prototypes and without
// running an addProperty getter. An item that is not an object is its own key.
Value FieldKey(Vm& vm, const Value& item, const std::string& field) {
  if (!item.IsObject()) return item;
  Object* object = item.object;
  if (Property* own = object->FindOwn(field, vm.CaseSensitive()))
    return own->getter || own->setter ? Value() : own->value;
  // When length is not found as an own property, it is supplied here: an Array's arrayLength, or a
  // String object's primitive length.
  if (field == "length" && object->kind == ObjectKind::Array)
    return Value::Num(object->arrayLength);
  if (field == "length" && object->kind == ObjectKind::String)
    return vm.GetMember(object->primitive, "length");
  // For a clip object the VM is asked for a field the clip provides by name; found tells whether
  // one exists.
  if (object->clip) {
    bool found = false;
    Value value = vm.ClipNamedProperty(object, field, found);
    if (found) return value;
  }
  return Value();
}

bool IsArray(const Value& value) {
  return value.IsObject() && value.object->kind == ObjectKind::Array;
}

// The field flags: one number for every field, or an array with one per field (an array of
// another length counts as no flags).
std::vector<int> FieldFlags(Vm& vm, const Value& arg, size_t fieldCount) {
  // A non-array, undefined included, is converted once and copied to every field.
  if (!IsArray(arg)) return std::vector<int>(fieldCount, FlagsArg(vm, arg));
  std::vector<Value> given = Items(vm, arg);
  std::vector<int> flags(fieldCount, 0);
  // For example, two fields given flags [2] get [0, 0].
  if (given.size() == fieldCount)
    for (size_t i = 0; i < fieldCount; ++i) flags[i] = FlagsArg(vm, given[i]);
  return flags;
}

// sortOn(field or [fields], flags or [flags per field]): items compare by the first field
// that differs. UNIQUESORT and RETURNINDEXEDARRAY are taken from the first field's flags.
Value SortOn(Vm& vm, Value self, std::span<const Value> args) {
  // With no arguments nothing happens and an empty Value is returned; an empty field array returns
  // the array unchanged.
  if (args.empty()) return Value();
  std::vector<std::string> fields;
  if (IsArray(args[0])) {
    for (const Value& name : Items(vm, args[0])) fields.push_back(vm.ToString(name));
  } else {
    fields.push_back(vm.ToString(args[0]));
  }
  if (fields.empty()) return self;
  std::vector<int> flags = FieldFlags(vm, Arg(args, 1), fields.size());
  std::vector<Value> items = Items(vm, self);
  // Keys are computed once per item before sorting. keys[i][f] belongs to items[i] and fields[f],
  // so the comparator only indexes them.
  std::vector<std::vector<Value>> keys;
  for (const Value& item : items) {
    keys.emplace_back();
    for (const std::string& field : fields) keys.back().push_back(FieldKey(vm, item, field));
  }
  // Each field compares with its own flags. For example, sortOn(["a", "b"], [16, 2]) orders by a
  // as numbers ascending and breaks ties by b as text descending.
  return Finish(vm, self, items, flags[0], [&](size_t a, size_t b) {
    for (size_t f = 0; f < fields.size(); ++f)
      if (int result = CompareKeys(vm, keys[a][f], keys[b][f], flags[f])) return result;
    return 0;
  });
}

}  // namespace

void InstallArrayBuiltins(Vm& vm) {
  // The Array function is both callable (ArrayCall) and constructible (ArrayConstruct). Prototype
  // and constructor are linked both ways before the methods and constants are added, and Array is
  // exposed globally last.
  vm.arrayProto = vm.NewObject();
  Object* array = vm.NewNativeFunction(ArrayCall, ArrayConstruct);
  // The prototype link is fixed: it is not enumerable, deletable or writable, and the flag
  // constants below get the same attributes.
  array->Define("prototype", Value::Obj(vm.arrayProto), kDontEnum | kDontDelete | kReadOnly);
  vm.arrayProto->Define("constructor", Value::Obj(array), kDontEnum);
  struct Method {
    const char* name;
    NativeFn fn;
  };
  for (const Method& m : {Method{"push", Push},
                          {"pop", Pop},
                          {"shift", Shift},
                          {"unshift", Unshift},
                          {"slice", Slice},
                          {"splice", Splice},
                          {"join", Join},
                          {"toString", ToStringMethod},
                          {"reverse", Reverse},
                          {"concat", Concat},
                          {"sort", Sort},
                          {"sortOn", SortOn}})
    DefineMethod(vm, vm.arrayProto, m.name, m.fn);
  array->Define("CASEINSENSITIVE", Value::Num(kCaseInsensitive),
                kDontEnum | kDontDelete | kReadOnly);
  array->Define("DESCENDING", Value::Num(kDescending), kDontEnum | kDontDelete | kReadOnly);
  array->Define("UNIQUESORT", Value::Num(kUniqueSort), kDontEnum | kDontDelete | kReadOnly);
  array->Define("RETURNINDEXEDARRAY", Value::Num(kReturnIndexedArray),
                kDontEnum | kDontDelete | kReadOnly);
  array->Define("NUMERIC", Value::Num(kNumeric), kDontEnum | kDontDelete | kReadOnly);
  vm.global->Define("Array", Value::Obj(array), kDontEnum);
}

}  // namespace vantrel::player
