#pragma once
#include <string>
#include <utility>
#include <vector>

namespace vantrel {

// The movie variables given to every movie at start ("vtp_appdir" ... "vtp_servicepack"), in
// the order they are set. Values are ANSI texts, empty where the system has no answer.
std::vector<std::pair<std::string, std::string>> StartupVariables();

// Volume serial of a drive root as "XXXX-XXXX" (upper-case hexadecimal); empty when unknown.
std::string VolumeSerialText(const char* root);

}  // namespace vantrel
