#pragma once
#include "core/bridge/command_table.h"

namespace vantrel {

// The one table of every movie command, built on first use from each family's registration
// function, in the order of the command reference.
const CommandTable& AllCommands();

// The standard projector's commands, which movies call without the "vantrel." prefix.
const CommandTable& StandardProjectorCommands();

}  // namespace vantrel
