#include "core/files/folder_address.h"

#include <algorithm>

namespace vantrel {

std::string FolderAddress(const std::string& folder) {
  std::string address = "file:///" + folder;
  std::replace(address.begin(), address.end(), '\\', '/');
  return address + "/";
}

}  // namespace vantrel
