#pragma once
#include "core/bridge/command_table.h"

namespace vantrel {

// The commands that let the movie control its window, the player and the tray icon, one
// registration function per theme.
void RegisterWindowGeometryCommands(CommandTable& table);
void RegisterWindowAppearanceCommands(CommandTable& table);
void RegisterMovieCommands(CommandTable& table);
void RegisterMouseAndDropCommands(CommandTable& table);
void RegisterTrayCommands(CommandTable& table);

}  // namespace vantrel
