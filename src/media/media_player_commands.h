#pragma once
#include "core/bridge/command_table.h"

namespace vantrel {

// The Windows Media Player, QuickTime and RealPlayer controls laid over the movie.
void RegisterMediaPlayerCommands(CommandTable& table);

}  // namespace vantrel
