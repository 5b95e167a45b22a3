#pragma once
#include "core/bridge/command_table.h"

namespace vantrel {

// The dispatcher's own commands: error trapping on and off, and "other", which only evaluates
// its arguments.
void RegisterDispatchCommands(CommandTable& table);

}  // namespace vantrel
