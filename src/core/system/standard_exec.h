#pragma once
#include <string>
#include <string_view>

namespace vantrel {

// The folder beside the program whose programs the standard projector's "exec" may start.
inline constexpr std::string_view kStandardExecFolder = "fscommand";

// Why "exec" refuses a program name, or the empty text when it takes it. Only a bare file name
// of the folder is taken: nothing empty, no path separator, drive or stream colon, and no "..".
std::string StandardExecRefusal(std::string_view name);

}  // namespace vantrel
