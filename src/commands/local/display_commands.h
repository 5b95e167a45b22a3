#pragma once
#include "core/bridge/command_table.h"

namespace vantrel {

// The screen's size and display modes, and changing them.
void RegisterDisplayCommands(CommandTable& table);

}  // namespace vantrel
