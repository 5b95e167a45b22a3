#pragma once
#include <memory>
#include <string>
#include <vector>

#include "core/player/vm.h"

namespace vantrel::player {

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
  std::vector<Value> ownRegisters;
  std::shared_ptr<const std::vector<std::string>> constantPool;
  Object* callee = nullptr;
  Object* home = nullptr;  // the prototype a method was found on, for super
  bool inFunction = false;
};

// Runs the activation's code to its end or to a Return; gives the returned value.
Value Execute(Vm& vm, Activation& activation);

}  // namespace vantrel::player
