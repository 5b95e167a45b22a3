#pragma once
#include <string>
#include <string_view>

#include "core/bridge/call.h"

namespace vantrel {

// The movie's wide texts for the commands that bypass the ANSI conversion: the argument string
// as the player sent it where the host kept it, else converted back from ANSI.
std::u16string WideArgs(Call& call);

// Writes a wide result, through ANSI only where the host has no wide path.
void SetWideVariable(Call& call, std::string_view name, std::u16string_view value);

}  // namespace vantrel
