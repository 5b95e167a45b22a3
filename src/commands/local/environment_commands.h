#pragma once
#include "core/bridge/command_table.h"

namespace vantrel {

// The process environment and the program's command line.
void RegisterEnvironmentCommands(CommandTable& table);

}  // namespace vantrel
