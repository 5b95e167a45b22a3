#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace vantrel {

// Standard Base64 (A-Z, a-z, 0-9, "+", "/", "=" filling the last group, no line breaks):
// 4 * ceil(n / 3) characters for n bytes.
std::string Base64Encode(std::string_view bytes);

// The bytes of a Base64 text in whole groups of four characters. Blanks and line breaks
// anywhere are skipped (a file edited by hand often ends with a line break). Nothing when a
// character is outside the alphabet, the last group is short, or "=" fills anything but the end.
std::optional<std::string> Base64Decode(std::string_view text);

}  // namespace vantrel
