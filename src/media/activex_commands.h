#pragma once
#include "core/bridge/command_table.h"

namespace vantrel {

// Any insertable OLE object laid over the movie: verbs, saving and loading, and automation of
// its properties and methods.
void RegisterActiveXCommands(CommandTable& table);

}  // namespace vantrel
