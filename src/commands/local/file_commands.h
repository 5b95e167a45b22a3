#pragma once
#include "core/bridge/command_table.h"

namespace vantrel {

// Whole-file text, the UTF-8 file commands, and copying, deleting and creating files and folders.
void RegisterFileCommands(CommandTable& table);

}  // namespace vantrel
