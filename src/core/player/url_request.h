#pragma once
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vantrel::player {

using UrlVariables = std::vector<std::pair<std::string, std::string>>;

// The player's URL encoding, byte by byte, as escape() gives it: letters and digits stay,
// everything else becomes %XX (upper-case hex). Text ends at a NUL byte.
std::string UrlEncode(std::string_view text);

// name=value pairs joined by '&', both sides encoded.
std::string FormEncode(const UrlVariables& variables);

// The query appended after '?', or after '&' when the address already has a query.
std::string AppendQuery(std::string url, std::string_view query);

// "_level" followed by digits only: a level of the player rather than a window.
bool IsLevelTarget(std::string_view target);

}  // namespace vantrel::player
