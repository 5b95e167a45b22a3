#pragma once
#include "core/bridge/command_table.h"

namespace vantrel {

// Shutting Windows down, restarting it and logging the user off.
void RegisterShutdownCommands(CommandTable& table);

}  // namespace vantrel
