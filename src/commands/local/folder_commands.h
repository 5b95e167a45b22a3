#pragma once
#include "core/bridge/command_table.h"

namespace vantrel {

// Listing and searching folders, the current and temporary folders and path name forms.
void RegisterFolderCommands(CommandTable& table);

}  // namespace vantrel
