/*
 * Holds property storage for script objects and the mark-and-sweep heap that owns them. Named
 * properties live in entries_ in the order they were added, found through an open-addressing table
 * of slots keyed by the case-folded hash. An array's elements from 0 up stay dense in elements_
 * until a gap, an inner deletion or a clashing named index makes MakeSparse move them into
 * entries_. Deleting only marks an entry dead; its slot stays so probe chains continue past it,
 * and a rebuild in Add or Compact (run by Collect after each sweep) frees the space. Every
 * property gets an order stamp from nextOrder_, which Keys sorts on.
 */
#include "core/player/object.h"

#include <algorithm>

#include "core/player/clip.h"
#include "core/text/ascii.h"

namespace vantrel::player {

void Scope::Trace(std::vector<GcCell*>& work) const {
  if (object) work.push_back(object);
  if (parent) work.push_back(parent);
}

Object::~Object() = default;

void TraceValue(const Value& value, std::vector<GcCell*>& work) {
  if (value.object) work.push_back(value.object);
}

void TraceProperty(const Property& property, std::vector<GcCell*>& work) {
  TraceValue(property.value, work);
  if (property.getter) work.push_back(property.getter);
  if (property.setter) work.push_back(property.setter);
}

// Dead entries are skipped because deletion resets their property, leaving nothing to reach.
void Object::Trace(std::vector<GcCell*>& work) const {
  for (const Entry& entry : entries_)
    if (entry.live) TraceProperty(entry.property, work);
  for (const Property& element : elements_) TraceProperty(element, work);
  TraceValue(primitive, work);
  if (scope) work.push_back(scope);
  if (baseClip) work.push_back(baseClip);
  if (superThis) work.push_back(superThis);
  if (superHome) work.push_back(superHome);
  if (clip) clip->Trace(work);
  for (const Watcher& watcher : watchers) {
    TraceValue(watcher.callback, work);
    TraceValue(watcher.userData, work);
  }
}

// Returns the first watcher in the list that matches, so among names that differ only in case the
// earlier one wins.
Object::Watcher* Object::FindWatcher(std::string_view name, bool caseSensitive) {
  for (Watcher& watcher : watchers)
    if (caseSensitive ? watcher.name == name : AsciiEqualNoCase(watcher.name, name))
      return &watcher;
  return nullptr;
}

namespace {

// "3" names element 3 of an array; "03", "3.0" or "-1" do not.
bool ParseIndex(std::string_view name, uint64_t& index) {
  // A name longer than ten digits cannot be 0x7FFFFFFF or less, and the length limit also keeps
  // value far from overflowing uint64_t.
  if (name.empty() || name.size() > 10) return false;
  if (name[0] < '0' || name[0] > '9' || (name.size() > 1 && name[0] == '0')) return false;
  uint64_t value = 0;
  for (char c : name) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<uint64_t>(c - '0');
  }
  index = value;
  // For "2147483648" index is still written but the result is false, so callers must check the
  // return.
  return value <= 0x7FFFFFFF;
}

}  // namespace

// Only arrays treat digit names as elements; on any other kind, "3" is an ordinary named property.
bool Object::IsIndexName(std::string_view name, uint64_t& index) const {
  return kind == ObjectKind::Array && ParseIndex(name, index);
}

Object::Entry* Object::FindEntry(const PropertyName& name, bool caseSensitive) {
  if (slots_.empty()) return nullptr;
  // slots_ always has a power-of-two size (8, 16, …), so masking wraps the probe.
  size_t mask = slots_.size() - 1;
  Entry* best = nullptr;
  // Probing stops only at an empty slot; slots of dead entries stay filled so the chain continues
  // past them. Equal text returns at once. Without case sensitivity, the fold-alike match with the
  // smallest order is kept while probing goes on, so an exact match found later still wins.
  for (size_t i = name.hash & mask;; i = (i + 1) & mask) {
    const Slot& slot = slots_[i];
    if (slot.entry < 0) break;
    if (slot.hash != name.hash) continue;
    Entry& entry = entries_[static_cast<size_t>(slot.entry)];
    if (!entry.live) continue;
    // Names from the same constant pool share their text: the same string is the same name.
    if (name.shared && entry.name.SameAs(*name.shared)) return &entry;
    if (entry.name.view() == name.text) return &entry;
    if (!caseSensitive && AsciiEqualNoCase(entry.name.view(), name.text) &&
        (!best || entry.property.order < best->property.order))
      best = &entry;
  }
  return best;
}

Property* Object::FindOwn(const PropertyName& name, bool caseSensitive) {
  uint64_t index;
  // Dense elements answer by number; a non-index name or one past their end goes to the named
  // table.
  if (!elements_.empty() && IsIndexName(name.text, index) && index < elements_.size())
    return &elements_[index];
  Entry* entry = FindEntry(name, caseSensitive);
  return entry ? &entry->property : nullptr;
}

// Rebuilds the table from live entries only, dropping the slots dead entries held, so usedSlots_
// falls back to live_.
void Object::Reindex(size_t capacity) {
  slots_.assign(capacity, Slot{});
  size_t mask = capacity - 1;
  for (size_t e = 0; e < entries_.size(); ++e) {
    if (!entries_[e].live) continue;
    size_t i = entries_[e].hash & mask;
    while (slots_[i].entry >= 0) i = (i + 1) & mask;
    slots_[i] = {entries_[e].hash, static_cast<int32_t>(e)};
  }
  usedSlots_ = live_;
}

Property& Object::Add(const PropertyName& name, Value value, uint8_t flags) {
  // Keeps used slots at no more than three quarters of the table: with 8 slots and 6 used, 7*4=28
  // > 24 triggers a rebuild. The new capacity is the smallest power of two from 8 that reaches
  // twice live_+1, so 6 live entries give 16. An empty table always rebuilds, to 8.
  if ((usedSlots_ + 1) * 4 > slots_.size() * 3) {
    size_t capacity = 8;
    while (capacity < (live_ + 1) * 2) capacity *= 2;
    // Entries of deleted properties go when the index is rebuilt.
    if (entries_.size() > 2 * live_ + 8) {
      std::erase_if(entries_, [](const Entry& entry) { return !entry.live; });
      // Erasing shifts positions, so the "__proto__" entry is found again before Reindex rebuilds
      // the slots.
      protoEntry_ = -1;
      for (size_t e = 0; e < entries_.size(); ++e)
        if (entries_[e].name == "__proto__") protoEntry_ = static_cast<int32_t>(e);
    }
    Reindex(capacity);
  }
  Entry& entry = entries_.emplace_back();
  entry.name = name.ToShared();
  entry.hash = name.hash;
  entry.live = true;
  entry.property.value = std::move(value);
  entry.property.flags = flags;
  entry.property.order = nextOrder_++;
  ++live_;
  uint64_t index;
  // Counts live named properties with index-like names, so element code can skip the FindEntry
  // check when there are none.
  if (ParseIndex(name.text, index)) ++indexEntries_;
  size_t mask = slots_.size() - 1;
  size_t i = name.hash & mask;
  while (slots_[i].entry >= 0) i = (i + 1) & mask;
  slots_[i] = {name.hash, static_cast<int32_t>(entries_.size() - 1)};
  ++usedSlots_;
  // Remembered so Proto reads the prototype without a hash lookup.
  if (name.text == "__proto__") protoEntry_ = static_cast<int32_t>(entries_.size() - 1);
  return entry.property;
}

// The elements move to the named properties, keeping their order of enumeration.
void Object::MakeSparse() {
  // The change is one-way: once sparse, elements_ stays empty and every later index goes by name.
  if (!dense_) return;
  dense_ = false;
  std::vector<Property> elements = std::move(elements_);
  elements_.clear();
  for (size_t i = 0; i < elements.size(); ++i) {
    Property& added = Add(std::to_string(i), std::move(elements[i].value), elements[i].flags);
    added.getter = elements[i].getter;
    added.setter = elements[i].setter;
    // Add stamped a fresh order, so the element's own order is restored to keep enumeration
    // unchanged.
    added.order = elements[i].order;
  }
}

// Writes an element held densely, or appends one; handled is false when the element must go
// to the named properties instead.
Property* Object::SetElement(uint64_t index, Value& value, bool& handled, uint8_t flags) {
  // There are three outcomes. An existing dense element is returned for the caller to write. Index
  // n equal to the count is appended here, consuming value, with null and handled true. Anything
  // else makes the object sparse and returns null with handled false.
  handled = false;
  if (!dense_) return nullptr;
  if (index < elements_.size()) {
    handled = true;
    return &elements_[index];
  }
  // Appending index n is refused when a named "n" already exists, so one index never has both an
  // element and a named property.
  if (index == elements_.size() &&
      (indexEntries_ == 0 || !FindEntry(std::to_string(index), true))) {
    handled = true;
    Property& element = elements_.emplace_back();
    element.value = std::move(value);
    element.flags = flags;
    element.order = nextOrder_++;
    return nullptr;
  }
  MakeSparse();
  return nullptr;
}

void Object::SetOwn(const PropertyName& name, Value value, bool caseSensitive, uint8_t flagsIfNew) {
  uint64_t index;
  if (IsIndexName(name.text, index)) {
    bool handled;
    if (Property* element = SetElement(index, value, handled, flagsIfNew)) {
      element->value = std::move(value);
      // Plain assignment replaces an addProperty getter and setter with the value but keeps flags
      // and order.
      element->getter = element->setter = nullptr;
      return;
    }
    if (handled) return;
  }
  if (Entry* existing = FindEntry(name, caseSensitive)) {
    existing->property.value = std::move(value);
    existing->property.getter = existing->property.setter = nullptr;
    return;
  }
  Add(name, std::move(value), flagsIfNew);
}

// Unlike SetOwn, it matches case exactly and resets flags and order, so a redefined property moves
// to the front of Keys.
void Object::Define(const PropertyName& name, Value value, uint8_t flags) {
  uint64_t index;
  if (IsIndexName(name.text, index)) {
    bool handled;
    if (Property* element = SetElement(index, value, handled, flags)) {
      element->value = std::move(value);
      element->getter = element->setter = nullptr;
      element->flags = flags;
      element->order = nextOrder_++;
      return;
    }
    if (handled) return;
  }
  if (Entry* existing = FindEntry(name, true)) {
    existing->property.value = std::move(value);
    existing->property.getter = existing->property.setter = nullptr;
    existing->property.flags = flags;
    existing->property.order = nextOrder_++;
    return;
  }
  Add(name, std::move(value), flags);
}

bool Object::DeleteOwn(const PropertyName& name, bool caseSensitive) {
  uint64_t index;
  // Only the last dense element is removed in place. Deleting an inner one first moves all
  // elements to names, and the lookup below then deletes it by name.
  if (!elements_.empty() && IsIndexName(name.text, index) && index < elements_.size()) {
    if (elements_[index].flags & kDontDelete) return false;
    if (index + 1 == elements_.size()) {
      elements_.pop_back();
      return true;
    }
    MakeSparse();
  }
  Entry* entry = FindEntry(name, caseSensitive);
  if (!entry || (entry->property.flags & kDontDelete)) return false;
  // The entry is emptied but kept; its slot still points at it so probes pass over it, and Compact
  // drops it later.
  entry->live = false;
  if (uint64_t named; ParseIndex(entry->name.view(), named)) --indexEntries_;
  entry->name = SharedString();
  entry->property = Property();
  --live_;
  // protoEntry_ must not keep pointing at a dead entry, or Proto would read an emptied property.
  if (protoEntry_ >= 0 && &entries_[static_cast<size_t>(protoEntry_)] == entry) protoEntry_ = -1;
  return true;
}

void Object::AppendElement(Value value) {
  uint64_t index = elements_.size();
  // live_ == 0 skips the lookup when there are no named properties at all; a clash, a sparse
  // object or a non-array goes through SetOwn instead.
  if (dense_ && kind == ObjectKind::Array &&
      (live_ == 0 || !FindEntry(std::to_string(index), true))) {
    Property& element = elements_.emplace_back();
    element.value = std::move(value);
    element.order = nextOrder_++;
    return;
  }
  SetOwn(std::to_string(index), std::move(value), true);
}

void Object::TruncateElements(int64_t length) {
  // A negative length counts as 0. Dense elements are popped from the end until one marked
  // kDontDelete stops it.
  size_t keep = static_cast<size_t>(std::max<int64_t>(length, 0));
  while (elements_.size() > keep && !(elements_.back().flags & kDontDelete)) elements_.pop_back();
  // An element that cannot be deleted stays, and so do the ones below it: they go on by name.
  if (elements_.size() > keep) MakeSparse();
  // Names are collected before deleting because DeleteOwn empties each entry in place. DeleteOwn
  // also leaves a kDontDelete one standing.
  std::vector<std::string> doomed;
  if (indexEntries_ == 0) return;
  for (const Entry& entry : entries_) {
    uint64_t index;
    if (entry.live && IsIndexName(entry.name.view(), index) &&
        static_cast<int64_t>(index) >= length)
      doomed.push_back(entry.name.str());
  }
  for (const std::string& name : doomed) DeleteOwn(name, true);
}

// Drops dead entries, finds "__proto__" again, and rebuilds the table at the smallest power of two
// from 8 that reaches twice live_+1. With no named property left, the table is freed instead. An
// object without dead entries is left as is.
void Object::Compact() {
  if (entries_.size() == live_) return;
  std::erase_if(entries_, [](const Entry& entry) { return !entry.live; });
  protoEntry_ = -1;
  for (size_t e = 0; e < entries_.size(); ++e)
    if (entries_[e].name == "__proto__") protoEntry_ = static_cast<int32_t>(e);
  size_t capacity = 8;
  while (capacity < (live_ + 1) * 2) capacity *= 2;
  if (live_ == 0) {
    slots_.clear();
    usedSlots_ = 0;
    return;
  }
  Reindex(capacity);
}

std::vector<std::string> Object::Keys(bool enumerableOnly) const {
  std::vector<std::pair<uint64_t, std::string>> ordered;
  ordered.reserve(live_ + elements_.size());
  for (const Entry& entry : entries_)
    if (entry.live && (!enumerableOnly || !(entry.property.flags & kDontEnum)))
      ordered.emplace_back(entry.property.order, entry.name.str());
  for (size_t i = 0; i < elements_.size(); ++i)
    if (!enumerableOnly || !(elements_[i].flags & kDontEnum))
      ordered.emplace_back(elements_[i].order, std::to_string(i));
  // Named properties and dense elements are merged by order stamp, largest first, so the most
  // recently added or redefined comes first; an element's name is its decimal index.
  std::sort(ordered.begin(), ordered.end(), [](auto& a, auto& b) { return a.first > b.first; });
  std::vector<std::string> keys;
  keys.reserve(ordered.size());
  for (auto& [order, name] : ordered) keys.push_back(std::move(name));
  return keys;
}

size_t Heap::CountProperties() const {
  size_t properties = 0;
  for (const auto& cell : cells_)
    if (auto* object = dynamic_cast<const Object*>(cell.get()))
      properties += object->PropertyCount();
  return properties;
}

Object* Object::Proto() {
  if (protoEntry_ < 0) return nullptr;
  const Property& slot = entries_[static_cast<size_t>(protoEntry_)].property;
  // A "__proto__" defined with a getter gives no prototype here, and neither does a non-object
  // value.
  if (slot.getter) return nullptr;
  return slot.value.IsObject() ? slot.value.object : nullptr;
}

void Heap::Collect(std::span<GcCell* const> roots) {
  for (auto& cell : cells_) cell->marked = false;
  // Marking uses an explicit work list instead of recursion, so graph depth does not grow the call
  // stack. A null or already marked cell ends its path, which also stops cycles.
  std::vector<GcCell*> work(roots.begin(), roots.end());
  while (!work.empty()) {
    GcCell* cell = work.back();
    work.pop_back();
    if (!cell || cell->marked) continue;
    cell->marked = true;
    cell->Trace(work);
  }
  // Unmarked cells are destroyed, and the survivors then give back storage left by deletions.
  std::erase_if(cells_, [](const std::unique_ptr<GcCell>& cell) { return !cell->marked; });
  for (auto& cell : cells_)
    if (auto* object = dynamic_cast<Object*>(cell.get())) object->Compact();
}

}  // namespace vantrel::player
