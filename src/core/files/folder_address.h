#pragma once
#include <string>

namespace vantrel {

// The "file:///" address of a folder: backslashes become slashes and one slash ends it.
std::string FolderAddress(const std::string& folder);

}  // namespace vantrel
