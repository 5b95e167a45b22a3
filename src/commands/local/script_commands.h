#pragma once
#include "core/bridge/command_table.h"

namespace vantrel {

// Calling a JScript or VBScript function with texts and taking its result.
void RegisterScriptCommands(CommandTable& table);

}  // namespace vantrel
