#pragma once
#include "core/player/object.h"

namespace vantrel::player {

// Facts about a function's bytecode, found once when the function is defined so that its calls
// can skip building what the body never uses. Each answer errs only on the safe side: "may".

// Whether a call needs an activation object of its own: the call defines locals there (this,
// arguments, parameters outside registers) or the body may add some (a var, a named or nested
// function, a catch variable, an assignment). Reads def.namesArguments.
bool NeedsActivation(const FunctionDef& def);

// Locals a call may define, by whether the body may look them up: the name appears in its
// bytes or its constant pool, or the body looks up a name it computes.
struct LocalNames {
  bool arguments = true;
  bool super = true;
};
LocalNames MayName(const FunctionDef& def);

}  // namespace vantrel::player
