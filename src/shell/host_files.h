#pragma once
#include <string>

#include "bridge/helpers.h"

namespace vantrel {

// The system's message for an error code, without the trailing line break.
std::string SystemMessage(unsigned long code);

}  // namespace vantrel
