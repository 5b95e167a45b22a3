#pragma once
#include <string>
#include <string_view>

namespace vantrel {

// Menu captions mark their access key with "&" before it; "&&" stands for one ampersand.

// The caption as it reads on screen: every marker taken out, "&&" read as "&".
std::string WithoutAccessKeyMarkers(std::string_view caption);

// The caption with its first "&" removed, only the first.
std::string WithoutFirstAmpersand(std::string_view caption);

// The caption's access key, folded to lower case; 0 when it has none.
char AccessKeyOf(std::string_view caption);

// A caption without an access key gets one: "&" goes before its first letter or digit (A-Z, a-z,
// 0-9) whose key is not among `usedKeys` (lower case). A caption that has a key, or whose keys
// are all used, stays as it is.
std::string WithAccessKey(std::string_view caption, std::string_view usedKeys);

}  // namespace vantrel
