#pragma once
#include "core/bridge/command_table.h"

namespace vantrel {

// Copying files embedded in the program (resources of the type named "RT_RCDATA") out to disk.
void RegisterExtractionCommands(CommandTable& table);

}  // namespace vantrel
