#include "shell/startup_check.h"

#include <windows.h>
// Needs the types of windows.h.
#include <shellapi.h>

#include <exception>

#include "core/settings/settings_lines.h"
#include "platform/files.h"
#include "shell/resource_data.h"
#include "shell/settings_loader.h"

namespace vantrel {
namespace {

constexpr char kPlayerResource[] = "OCXRES";

std::string SystemFolder() {
  char folder[MAX_PATH] = {};
  UINT length = GetSystemDirectoryA(folder, MAX_PATH);
  return length && length < MAX_PATH ? std::string(folder, length) : std::string();
}

// The 8.3 form keeps regsvr32's command line free of blanks; a file that does not exist has
// none, and then its full name serves.
std::string ShortPath(const std::string& path) {
  char buffer[MAX_PATH] = {};
  DWORD length = GetShortPathNameA(path.c_str(), buffer, MAX_PATH);
  return length && length < MAX_PATH ? std::string(buffer, length) : path;
}

struct PlayerFile {
  std::string systemFolder;
  std::string path;

  std::string Regsvr32() const { return systemFolder + "\\regsvr32.exe"; }
};

void RegisterStep(Application& app, const PlayerFile& file) {
  if (!FileExists(file.path)) WriteResourceToFile(kPlayerResource, file.path);
  HMODULE library = LoadLibraryA(file.path.c_str());
  if (!library) return;
  if (GetProcAddress(library, "DllRegisterServer")) {
    RunHiddenAndWait(app, file.Regsvr32(), " /s " + ShortPath(file.path));
  }
  FreeLibrary(library);
}

void Reinstall(Application& app, const PlayerFile& file) {
  if (FileExists(file.path)) {
    const std::string shortPath = ShortPath(file.path);
    RunHiddenAndWait(app, file.Regsvr32(), " /s /u " + shortPath);
    // A file still in use stays; writing it again below then fails and says so.
    DeleteFileA(shortPath.c_str());
  }
  WriteResourceToFile(kPlayerResource, file.path);
  RunHiddenAndWait(app, file.Regsvr32(), " /s " + ShortPath(file.path));
}

bool ReinstallStep(Application& app, const PlayerFile& file) {
  try {
    Reinstall(app, file);
    return false;
  } catch (const std::exception&) {
    RunHiddenAndWait(app, file.Regsvr32(), " /s " + ShortPath(file.path));
    MessageBoxA(app.Window(), kReinstallMessage, app.Title().c_str(), MB_OK);
    app.Terminate();
    return true;
  }
}

}  // namespace

bool StartupCheck(Application& app) {
  const SettingsRecord record = LoadSettingsLines();
  const bool reinstall = record.Line(settings_line::kReinstall) == "Yes";
  PlayerFile file;
  file.systemFolder = SystemFolder();
  file.path = file.systemFolder + "\\" + kPlayerFileName;
  // Without a carried control there is nothing to register, and nothing to reinstall from.
  if (!HasRcDataResource(kPlayerResource)) return false;
  RegisterStep(app, file);
  return reinstall && ReinstallStep(app, file);
}

bool RunHiddenAndWait(Application& app, const std::string& program, const std::string& parameters) {
  SHELLEXECUTEINFOA info{};
  info.cbSize = sizeof info;
  info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
  info.hwnd = app.Window();
  info.lpFile = program.c_str();
  info.lpParameters = parameters.c_str();
  info.nShow = SW_HIDE;
  if (!ShellExecuteExA(&info) || !info.hProcess) {
    MessageBoxA(app.Window(), "Error starting program!", app.Title().c_str(), MB_OK);
    return true;
  }
  DWORD exitCode = STILL_ACTIVE;
  while (!app.Terminated()) {
    app.ProcessMessages();
    if (!GetExitCodeProcess(info.hProcess, &exitCode) || exitCode != STILL_ACTIVE) break;
    // Sleeps until the program ends or a message arrives, instead of spinning.
    MsgWaitForMultipleObjects(1, &info.hProcess, FALSE, INFINITE, QS_ALLINPUT);
  }
  CloseHandle(info.hProcess);
  return true;
}

}  // namespace vantrel
