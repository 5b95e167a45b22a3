#pragma once
#include "core/bridge/command_table.h"

namespace vantrel {

// Movies made by the SWF writer: a JPEG picture as a one-frame movie.
void RegisterSwfWriterCommands(CommandTable& table);

}  // namespace vantrel
