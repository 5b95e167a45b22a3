#pragma once
#include <string>

#include "core/bridge/command_host.h"
#include "core/failure.h"

namespace vantrel {

// What GetVariable throws for a variable that does not exist or is null. Its text is the
// player's ("Unspecified error"), but the failure report names the variable only for this
// type: a control that fails with the same text is reported as any other failure.
class MissingVariable : public Failure {
 public:
  MissingVariable() : Failure(std::string(kUnspecifiedError)) {}
};

}  // namespace vantrel
