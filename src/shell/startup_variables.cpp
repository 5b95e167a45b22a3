/*
 * Gathers the values of the vtp_ startup variables as name-value pairs in a fixed order. They
 * cover folders, registered owner names, the computer name, Windows version text, the C: volume
 * serial and the system language. Each lookup gives an empty string when its call fails, so one
 * missing value does not stop the rest.
 */
#include "shell/startup_variables.h"

#include <windows.h>
// Needs the types of windows.h.
#include <shlobj.h>

#include <algorithm>
#include <cstdio>

#include "platform/files.h"
#include "platform/system_error.h"
#include "shell/windows_names.h"

namespace vantrel {
namespace {

std::string SpecialFolder(int csidl) {
  char buffer[MAX_PATH] = {};
  // FALSE leaves a missing folder uncreated.
  return SHGetSpecialFolderPathA(nullptr, buffer, csidl, FALSE) ? buffer : "";
}

std::string WindowsFolder() {
  char buffer[MAX_PATH] = {};
  UINT length = GetWindowsDirectoryA(buffer, MAX_PATH);
  // Zero means failure, and a length at or above MAX_PATH means the buffer was too small; both
  // give an empty string.
  return length && length < MAX_PATH ? std::string(buffer, length) : std::string();
}

std::string SystemFolder() {
  char buffer[MAX_PATH] = {};
  UINT length = GetSystemDirectoryA(buffer, MAX_PATH);
  return length && length < MAX_PATH ? std::string(buffer, length) : std::string();
}

std::string TempFolderWithoutBackslash() {
  std::string temp = TempDir();
  // One trailing backslash is dropped, matching the other folder values.
  if (!temp.empty() && temp.back() == '\\') temp.pop_back();
  return temp;
}

std::string MachineRegistryText(const char* key, const char* value) {
  char buffer[1024] = {};
  // A size one byte short of the buffer keeps a terminating zero. RRF_NOEXPAND returns expandable
  // strings with their %variables% as stored.
  DWORD size = sizeof buffer - 1;
  LSTATUS status =
      RegGetValueA(HKEY_LOCAL_MACHINE, key, value,
                   RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND, nullptr, buffer, &size);
  return status == ERROR_SUCCESS ? std::string(buffer) : std::string();
}

std::string ComputerName() {
  char buffer[16] = {};
  DWORD size = sizeof buffer;
  // On success, size holds the name's length without the terminator; a name too long for the
  // buffer fails and gives an empty string.
  return GetComputerNameA(buffer, &size) ? std::string(buffer, size) : std::string();
}

std::string DefaultLanguageName() {
  char buffer[256] = {};
  // The name of the system default language, in the system's own wording.
  return VerLanguageNameA(GetSystemDefaultLangID(), buffer, sizeof buffer - 1) ? buffer : "";
}

}  // namespace

std::string VolumeSerialText(const char* root) {
  DWORD serial = 0;
  if (!GetVolumeInformationA(root, nullptr, 0, &serial, nullptr, nullptr, nullptr, 0)) return {};
  char text[16];
  // The serial splits into its high and low 16-bit halves, each as four hex digits: 0x1A2B3C4D
  // becomes "1A2B-3C4D".
  std::snprintf(text, sizeof text, "%04X-%04X", static_cast<unsigned>(HIWORD(serial)),
                static_cast<unsigned>(LOWORD(serial)));
  return text;
}

std::vector<std::pair<std::string, std::string>> StartupVariables() {
  const VersionFacts version = CurrentVersionFacts();
  // NT-platform systems keep the registered owner and organization under the Windows NT key.
  const char* ownerKey = version.platformId == VER_PLATFORM_WIN32_NT
                             ? "Software\\Microsoft\\Windows NT\\CurrentVersion"
                             : "Software\\Microsoft\\Windows\\CurrentVersion";
  return {
      {"vtp_appdir", CurrentFolder()},
      {"vtp_programfiles",
       MachineRegistryText("Software\\Microsoft\\Windows\\CurrentVersion", "ProgramFilesDir")},
      {"vtp_windows", WindowsFolder()},
      {"vtp_system", SystemFolder()},
      {"vtp_temp", TempFolderWithoutBackslash()},
      {"vtp_desktop", SpecialFolder(CSIDL_DESKTOPDIRECTORY)},
      {"vtp_personal", SpecialFolder(CSIDL_PERSONAL)},
      {"vtp_favorites", SpecialFolder(CSIDL_FAVORITES)},
      {"vtp_startup", SpecialFolder(CSIDL_STARTUP)},
      {"vtp_recent", SpecialFolder(CSIDL_RECENT)},
      {"vtp_fonts", SpecialFolder(CSIDL_FONTS)},
      {"vtp_history", SpecialFolder(CSIDL_HISTORY)},
      {"vtp_computername", ComputerName()},
      {"vtp_computercompany", MachineRegistryText(ownerKey, "RegisteredOrganization")},
      {"vtp_computerowner", MachineRegistryText(ownerKey, "RegisteredOwner")},
      {"vtp_winverstring", ShortWindowsName(version)},
      {"vtp_programs", SpecialFolder(CSIDL_PROGRAMS)},
      {"vtp_hdserial", VolumeSerialText("C:\\")},
      {"vtp_language", DefaultLanguageName()},
      {"vtp_winverstring_det", DetailedWindowsName(version)},
      {"vtp_servicepack", version.csdVersion},
  };
}

}  // namespace vantrel
