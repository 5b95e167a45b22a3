#pragma once
#include "core/bridge/command_table.h"

namespace vantrel {

// The movie's private settings area (HKEY_CURRENT_USER\Software\ + the main window's title) and
// typed access to any key under the five standard roots.
void RegisterRegistryCommands(CommandTable& table);

}  // namespace vantrel
