#include "core/player/object.h"

#include <algorithm>

#include "core/player/clip.h"

namespace vantrel::player {

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + 32);
    if (x != y) return false;
  }
  return true;
}

std::string ToLowerAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return out;
}

void Scope::Trace(std::vector<GcCell*>& work) const {
  if (object) work.push_back(object);
  if (parent) work.push_back(parent);
}

Object::~Object() = default;

void TraceValue(const Value& value, std::vector<GcCell*>& work) {
  if (value.object) work.push_back(value.object);
}

void Object::Trace(std::vector<GcCell*>& work) const {
  for (const auto& [name, property] : properties_) {
    TraceValue(property.value, work);
    if (property.getter) work.push_back(property.getter);
    if (property.setter) work.push_back(property.setter);
  }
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

Object::Watcher* Object::FindWatcher(std::string_view name, bool caseSensitive) {
  for (Watcher& watcher : watchers)
    if (caseSensitive ? watcher.name == name : EqualsIgnoreCase(watcher.name, name))
      return &watcher;
  return nullptr;
}

Property* Object::FindOwn(std::string_view name, bool caseSensitive) {
  auto it = properties_.find(name);
  if (it != properties_.end()) return &it->second;
  if (caseSensitive) return nullptr;
  Property* best = nullptr;
  for (auto& [key, property] : properties_)
    if (EqualsIgnoreCase(key, name) && (!best || property.order < best->order)) best = &property;
  return best;
}

void Object::SetOwn(std::string_view name, Value value, bool caseSensitive, uint8_t flagsIfNew) {
  if (Property* existing = FindOwn(name, caseSensitive)) {
    existing->value = std::move(value);
    existing->getter = existing->setter = nullptr;
    return;
  }
  Property property;
  property.value = std::move(value);
  property.flags = flagsIfNew;
  property.order = nextOrder_++;
  auto [it, added] = properties_.emplace(std::string(name), std::move(property));
  if (name == "__proto__") protoSlot_ = &it->second;
}

void Object::Define(std::string_view name, Value value, uint8_t flags) {
  Property& property = properties_[std::string(name)];
  if (name == "__proto__") protoSlot_ = &property;
  property.value = std::move(value);
  property.getter = property.setter = nullptr;
  property.flags = flags;
  property.order = nextOrder_++;
}

bool Object::DeleteOwn(std::string_view name, bool caseSensitive) {
  auto it = properties_.find(name);
  if (it == properties_.end() && !caseSensitive) {
    for (auto i = properties_.begin(); i != properties_.end(); ++i)
      if (EqualsIgnoreCase(i->first, name)) {
        it = i;
        break;
      }
  }
  if (it == properties_.end() || (it->second.flags & kDontDelete)) return false;
  if (&it->second == protoSlot_) protoSlot_ = nullptr;
  properties_.erase(it);
  return true;
}

std::vector<std::string> Object::Keys(bool enumerableOnly) const {
  std::vector<std::pair<uint64_t, const std::string*>> ordered;
  ordered.reserve(properties_.size());
  for (const auto& [name, property] : properties_)
    if (!enumerableOnly || !(property.flags & kDontEnum))
      ordered.emplace_back(property.order, &name);
  std::sort(ordered.begin(), ordered.end(), [](auto& a, auto& b) { return a.first > b.first; });
  std::vector<std::string> keys;
  keys.reserve(ordered.size());
  for (auto& [order, name] : ordered) keys.push_back(*name);
  return keys;
}

size_t Object::StringBytes() const {
  size_t bytes = primitive.string.size();
  for (const auto& [name, property] : properties_)
    bytes += name.size() + property.value.string.size();
  return bytes;
}

void Heap::Measure(size_t& properties, size_t& stringBytes) const {
  properties = 0;
  stringBytes = 0;
  for (const auto& cell : cells_) {
    if (auto* object = dynamic_cast<const Object*>(cell.get())) {
      properties += object->PropertyCount();
      stringBytes += object->StringBytes();
    }
  }
}

Object* Object::Proto() {
  if (!protoSlot_ || protoSlot_->getter) return nullptr;
  return protoSlot_->value.IsObject() ? protoSlot_->value.object : nullptr;
}

void Heap::Collect(std::span<GcCell* const> roots) {
  for (auto& cell : cells_) cell->marked = false;
  std::vector<GcCell*> work(roots.begin(), roots.end());
  while (!work.empty()) {
    GcCell* cell = work.back();
    work.pop_back();
    if (!cell || cell->marked) continue;
    cell->marked = true;
    cell->Trace(work);
  }
  std::erase_if(cells_, [](const std::unique_ptr<GcCell>& cell) { return !cell->marked; });
}

}  // namespace vantrel::player
