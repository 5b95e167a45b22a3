#pragma once
#include "core/bridge/command_table.h"

namespace vantrel {

// Facts about the machine: time, processor, memory, disk serial, Windows version, the user's
// folders, file associations, this program's folder and the player's version.
void RegisterMachineCommands(CommandTable& table);

}  // namespace vantrel
