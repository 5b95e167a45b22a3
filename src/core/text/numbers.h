#pragma once
#include <cstdint>
#include <string_view>

namespace vantrel {

// Converts a 32-bit integer text: optional leading blanks, an optional sign, then decimal digits
// or "$" and hexadecimal digits. Hexadecimal texts cover the full 32 bits ("$FFFFFFFF" is -1), as
// colour values need; decimal texts must fit a signed 32-bit integer. Anything else throws
// Failure("'<text>' is not a valid integer value").
std::int32_t StrictInt(std::string_view text);

}  // namespace vantrel
