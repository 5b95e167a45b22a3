#pragma once
#include "core/bridge/command_table.h"

namespace vantrel {

// The commands that let the movie control its window, the player and the tray icon, build menus
// and talk to the user through dialogs, one registration function per theme.
void RegisterWindowGeometryCommands(CommandTable& table);
void RegisterWindowAppearanceCommands(CommandTable& table);
void RegisterMovieCommands(CommandTable& table);
void RegisterMouseAndDropCommands(CommandTable& table);
void RegisterTrayCommands(CommandTable& table);
void RegisterMenuCommands(CommandTable& table);
void RegisterDialogCommands(CommandTable& table);
void RegisterFileDialogCommands(CommandTable& table);
// The standard projector's own commands, called without the "vantrel." prefix: a table of their
// own, so that they never reach the "vantrel." commands of the same names.
void RegisterStandardProjectorCommands(CommandTable& table);

}  // namespace vantrel
