#pragma once
#include "core/bridge/command_table.h"

namespace vantrel {

// Existence, sizes, dates and attributes of files and folders, and free disk space.
void RegisterFileInfoCommands(CommandTable& table);

}  // namespace vantrel
