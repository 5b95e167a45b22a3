#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/player/movie.h"
#include "core/player/value.h"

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
  std::shared_ptr<const std::vector<std::string>> constantPool;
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

  Property* FindOwn(std::string_view name, bool caseSensitive);
  // Adds or replaces an own value, keeping the property's place and flags when it exists.
  void SetOwn(std::string_view name, Value value, bool caseSensitive, uint8_t flagsIfNew = 0);
  void Define(std::string_view name, Value value, uint8_t flags = 0);
  bool DeleteOwn(std::string_view name, bool caseSensitive);
  // Own property names, most recently added first (the order for..in gives).
  std::vector<std::string> Keys(bool enumerableOnly) const;
  Object* Proto();
  size_t PropertyCount() const { return properties_.size(); }
  size_t StringBytes() const;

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
  struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
  };
  std::unordered_map<std::string, Property, NameHash, std::equal_to<>> properties_;
  // The "__proto__" entry of properties_, which every inherited lookup reads; map nodes stay
  // where they are until erased.
  Property* protoSlot_ = nullptr;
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
  // Properties and string bytes the live objects hold.
  void Measure(size_t& properties, size_t& stringBytes) const;
  void Clear() { cells_.clear(); }

 private:
  std::vector<std::unique_ptr<GcCell>> cells_;
};

bool EqualsIgnoreCase(std::string_view a, std::string_view b);
std::string ToLowerAscii(std::string_view text);

}  // namespace vantrel::player
