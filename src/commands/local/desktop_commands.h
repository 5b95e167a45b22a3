#pragma once
#include "core/bridge/command_table.h"

namespace vantrel {

// Other programs' windows, the wallpaper and shortcuts.
void RegisterDesktopCommands(CommandTable& table);

}  // namespace vantrel
