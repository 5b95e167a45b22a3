#pragma once
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "core/player/vm.h"

namespace vantrel::player {

// Value vectors (operand stacks, register files) whose storage outlives the call that used
// them, so that the next call on this thread allocates nothing for them.
class PooledValues {
 public:
  PooledValues();
  ~PooledValues();
  PooledValues(PooledValues&& other) noexcept : values(std::move(other.values)) {}
  PooledValues(const PooledValues&) = delete;
  PooledValues& operator=(const PooledValues&) = delete;
  operator std::span<const Value>() const { return values; }

  std::vector<Value> values;
};

// One running piece of bytecode: a frame's actions, an event handler or a function call.
struct Activation {
  Code code;
  size_t begin = 0, end = 0;
  Scope* scope = nullptr;
  Value thisValue;
  Object* target = nullptr;    // where Play, Stop and goto act; SetTarget moves it
  Object* baseClip = nullptr;  // the clip the code belongs to
  Value* registers = nullptr;
  size_t registerCount = 0;
  PooledValues ownRegisters;
  std::shared_ptr<const ConstantPool> constantPool;
  Object* callee = nullptr;
  Object* home = nullptr;  // the prototype a method was found on, for super
  bool inFunction = false;
  bool thisSuppressed = false;  // DefineFunction2 suppresses "this" and does not preload it
};

// Runs the activation's code to its end or to a Return; gives the returned value.
Value Execute(Vm& vm, Activation& activation);

}  // namespace vantrel::player
