#pragma once
#include "core/bridge/command_table.h"

namespace vantrel {

// Screen captures into bitmap files, and conversions between BMP, JPEG and PNG files.
void RegisterImageCommands(CommandTable& table);

}  // namespace vantrel
