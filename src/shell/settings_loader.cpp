#include "shell/settings_loader.h"

#include <windows.h>

#include "platform/files.h"
#include "shell/resource_data.h"

namespace vantrel {

SettingsRecord LoadSettingsLines() {
  std::string path = TempDir() + kSettingsFileName;
  WriteResourceToFile("INIRES", path);
  std::string text = ReadFileText(path);
  DeleteFileA(path.c_str());
  return SettingsRecord::Parse(text);
}

}  // namespace vantrel
