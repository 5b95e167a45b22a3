#pragma once
#include "core/bridge/command_table.h"

namespace vantrel {

// Starting documents and programs, and ending the program last started or any by its id.
void RegisterProcessCommands(CommandTable& table);

}  // namespace vantrel
