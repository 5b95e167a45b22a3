#pragma once
#include "core/bridge/command_table.h"

namespace vantrel {

// The web browser laid over the movie, and the user's favorites.
void RegisterBrowserCommands(CommandTable& table);

}  // namespace vantrel
