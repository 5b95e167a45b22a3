#pragma once
#include "core/bridge/command_table.h"

namespace vantrel {

// Case-blind replacing and searching in texts, by the locale's upper-case rules.
void RegisterStringCommands(CommandTable& table);

}  // namespace vantrel
