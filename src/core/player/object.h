#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/player/value.h"
#include "core/swf/movie.h"

namespace vantrel::render {
class BitmapSurface;
}

namespace vantrel::player {

class Vm;
class Object;
struct ClipState;

// Everything the collector manages. Cells are only freed between frames, when no script runs,
// so raw pointers held by running code stay valid.
class GcCell {
 public:
  virtual ~GcCell() = default;
  virtual void Trace(std::vector<GcCell*>& work) const = 0;
  bool marked = false;
};

enum PropertyFlags : uint8_t { kDontEnum = 1, kDontDelete = 2, kReadOnly = 4 };

struct Property {
  Value value;
  Object* getter = nullptr;  // addProperty
  Object* setter = nullptr;
  uint8_t flags = 0;
  uint64_t order = 0;
};

// A property name with its case-folded hash, computed once for all the lookups of one access
// (and kept in the string itself when the name is a shared string).
struct PropertyName {
  PropertyName(std::string_view text)  // NOLINT: names convert freely
      : text(text), hash(SharedString::FoldedHash(text)) {}
  PropertyName(const std::string& text) : PropertyName(std::string_view(text)) {}  // NOLINT
  PropertyName(const char* text) : PropertyName(std::string_view(text)) {}         // NOLINT
  PropertyName(const SharedString& name)                                           // NOLINT
      : text(name.view()), hash(name.Hash()), shared(&name) {}
  operator std::string_view() const { return text; }  // NOLINT
  SharedString ToShared() const { return shared ? *shared : SharedString(text); }
  friend bool operator==(const PropertyName& a, std::string_view b) { return a.text == b; }

  std::string_view text;
  uint32_t hash;
  const SharedString* shared = nullptr;
};

enum class ObjectKind : uint8_t {
  Plain,
  Function,
  Array,
  Clip,
  Boolean,
  Number,
  String,
  Super,
  Error,
  Date
};

using NativeFn = Value (*)(Vm& vm, Value thisValue, std::span<const Value> args);

// A ConstantPool action's strings as values, made once per code block.
using ConstantPool = std::vector<Value>;

struct FunctionDef {
  // DefineFunction2 flags: which names are preloaded into registers, which are not defined at all.
  static constexpr uint16_t kPreloadThis = 0x0001, kSuppressThis = 0x0002,
                            kPreloadArguments = 0x0004, kSuppressArguments = 0x0008,
                            kPreloadSuper = 0x0010, kSuppressSuper = 0x0020, kPreloadRoot = 0x0040,
                            kPreloadParent = 0x0080, kPreloadGlobal = 0x0100;

  Code code;
  size_t begin = 0, end = 0;
  std::string name;
  std::vector<std::string> params;
  std::vector<uint8_t> paramRegisters;  // 0: a named local
  bool isFunction2 = false;
  uint8_t registerCount = 4;
  uint16_t flags = 0;
  std::shared_ptr<const ConstantPool> constantPool;
  // What its calls must build (code_scan.h), found when it is first called.
  mutable bool scanned = false;
  mutable bool needsActivation = true;
  mutable bool namesArguments = true;
  mutable bool namesSuper = true;

  bool Has(uint16_t flag) const { return isFunction2 && (flags & flag); }
  // "this" is a local unless DefineFunction2 keeps it in a register or leaves it out.
  bool ThisIsLocal() const { return !Has(kPreloadThis | kSuppressThis); }
  // "arguments" is a local only for a body that may look the name up.
  bool ArgumentsIsLocal() const {
    return !Has(kPreloadArguments | kSuppressArguments) && namesArguments;
  }
};

enum class ScopeKind : uint8_t { Global, Target, Local, With };

struct Scope : GcCell {
  ScopeKind kind;
  Object* object;
  Scope* parent;
  Scope(ScopeKind k, Object* o, Scope* p) : kind(k), object(o), parent(p) {}
  void Trace(std::vector<GcCell*>& work) const override;
};

class Object : public GcCell {
 public:
  explicit Object(ObjectKind kind = ObjectKind::Plain) : kind(kind) {}
  ~Object() override;
  void Trace(std::vector<GcCell*>& work) const override;

  // Without case sensitivity a name that matches exactly comes first, then the earliest added
  // that matches ignoring case.
  Property* FindOwn(const PropertyName& name, bool caseSensitive);
  // Adds or replaces an own value, keeping the property's place and flags when it exists.
  void SetOwn(const PropertyName& name, Value value, bool caseSensitive, uint8_t flagsIfNew = 0);
  void Define(const PropertyName& name, Value value, uint8_t flags = 0);
  bool DeleteOwn(const PropertyName& name, bool caseSensitive);
  // Own property names, most recently added first (the order for..in gives).
  std::vector<std::string> Keys(bool enumerableOnly) const;
  Object* Proto();
  size_t PropertyCount() const { return live_ + elements_.size(); }

  // An array's elements from 0 up, held in order while every one of them exists; a gap or a
  // deletion inside moves them to the named properties for good.
  const std::vector<Property>& Elements() const { return elements_; }
  bool DenseElements() const { return dense_; }
  // Element i when it is held densely; null otherwise (it may still be a named property).
  Property* DenseElement(uint64_t index) {
    return index < elements_.size() ? &elements_[index] : nullptr;
  }
  // Adds the element after the last one (the array's length is the caller's).
  void AppendElement(Value value);
  // Drops every element and index-named property from the length on.
  void TruncateElements(int64_t length);
  // Storage left by deleted properties, given back; only while no script runs.
  void Compact();

  ObjectKind kind;
  Value primitive;  // Boolean, Number and String wrappers; a Date's time value
  // Functions
  NativeFn native = nullptr;
  NativeFn nativeConstruct = nullptr;  // runs with the fresh object as this; may return another
  std::shared_ptr<const FunctionDef> def;
  Scope* scope = nullptr;
  Object* baseClip = nullptr;
  // Arrays
  double arrayLength = 0;
  // Super
  Object* superThis = nullptr;
  Object* superHome = nullptr;
  // Movie clips
  std::unique_ptr<ClipState> clip;
  // BitmapData objects: their pixels, shared with what shows them.
  std::shared_ptr<render::BitmapSurface> bitmap;
  // Object.watch: called with the name, old and new value and the user data on every
  // assignment; what it returns is stored.
  struct Watcher {
    std::string name;
    Value callback;
    Value userData;
    bool running = false;
  };
  std::vector<Watcher> watchers;
  Watcher* FindWatcher(std::string_view name, bool caseSensitive);

 private:
  // Named properties in the order they were added (deleted ones left empty until Compact),
  // found through an open-addressing index keyed by the case-folded hash, so that a lookup
  // ignoring case probes only the names that fold alike.
  struct Entry {
    SharedString name;
    Property property;
    uint32_t hash = 0;
    bool live = false;
  };
  struct Slot {
    uint32_t hash = 0;
    int32_t entry = -1;  // -1: empty
  };
  Entry* FindEntry(const PropertyName& name, bool caseSensitive);
  Property& Add(const PropertyName& name, Value value, uint8_t flags);
  void Reindex(size_t capacity);
  bool IsIndexName(std::string_view name, uint64_t& index) const;
  Property* SetElement(uint64_t index, Value& value, bool& handled, uint8_t flags);
  void MakeSparse();

  std::vector<Entry> entries_;
  std::vector<Slot> slots_;
  size_t live_ = 0;
  size_t usedSlots_ = 0;
  size_t indexEntries_ = 0;  // live named properties whose names are array indices  // slots that
                             // point at an entry, live or deleted
  std::vector<Property> elements_;
  bool dense_ = true;
  // The entry of "__proto__", which every inherited lookup reads.
  int32_t protoEntry_ = -1;
  uint64_t nextOrder_ = 0;
};

// Owns every cell; Collect frees those not reachable from the given roots.
class Heap {
 public:
  template <typename T, typename... Args>
  T* Make(Args&&... args) {
    auto cell = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = cell.get();
    cells_.push_back(std::move(cell));
    return raw;
  }
  void Collect(std::span<GcCell* const> roots);
  size_t Count() const { return cells_.size(); }
  // Properties the live objects hold.
  size_t CountProperties() const;
  void Clear() { cells_.clear(); }

 private:
  std::vector<std::unique_ptr<GcCell>> cells_;
};


}  // namespace vantrel::player
