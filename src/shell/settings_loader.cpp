#include "shell/settings_loader.h"

#include <windows.h>

#include "platform/files.h"
#include "shell/resource_data.h"

namespace vantrel {

SettingsRecord LoadSettingsLines() {
  // A copy that carries no settings (the player of loose movies) plays with the defaults.
  if (!HasRcDataResource("INIRES")) return SettingsRecord::Example();
  std::string path = TempDir() + kSettingsFileName;
  WriteResourceToFile("INIRES", path);
  std::string text = ReadFileText(path);
  DeleteFileA(path.c_str());
  return SettingsRecord::Parse(text);
}

}  // namespace vantrel
