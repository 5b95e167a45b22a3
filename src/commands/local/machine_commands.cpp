/*
 * Implements the Machine facts family: handlers that read the clock, processor, memory, drive C:,
 * Windows version, registry and this program's module, and store each answer as text in the
 * variable named by an argument. Helpers such as KilobytesText, VolumeSerialText and OsVersionName
 * do the formatting, while this code gathers the raw values. The version command alone shows a
 * message box instead, using the host reached through HostOf. Most failing lookups leave an empty
 * or zero value rather than an error. No state is kept between calls.
 */
#include "commands/local/machine_commands.h"

#include <windows.h>

#include <cmath>
#include <string>
#include <vector>

#include "bridge/bridge_host.h"
#include "core/bridge/arguments.h"
#include "core/bridge/call.h"
#include "core/system/system_facts.h"
#include "platform/system_info.h"

namespace vantrel {
namespace {

void GetLocalTime(Call& call) {
  char text[128] = {};
  // A null time means the current local time, and flags 0 give the user's default time format; a
  // failed call leaves the text empty.
  GetTimeFormatA(LOCALE_USER_DEFAULT, 0, nullptr, nullptr, text, sizeof text);
  call.SetVariable(call.NameArg(1), text);
}

void GetCpuSpeed(Call& call) {
  const std::string name = call.NameArg(1);
  // The measured clock is rounded to the nearest whole number, so 2399.6 gives 2400.
  call.SetVariable(name, std::to_string(std::llround(MeasureCpuSpeed())));
}

// The extended status: the plain one stops at 2 or 4 GB.
void GetRamSize(Call& call) {
  MEMORYSTATUSEX status{};
  // dwLength must hold the structure's size before the call.
  status.dwLength = sizeof status;
  GlobalMemoryStatusEx(&status);
  call.SetVariable(call.NameArg(1), KilobytesText(status.ullTotalPhys));
}

void HdSerial(Call& call) {
  const UINT previous = SetErrorMode(SEM_FAILCRITICALERRORS);
  DWORD serial = 0;
  // A failed query forces the serial to 0. Critical-error boxes are suppressed meanwhile, and the
  // previous mode is restored afterwards.
  if (!GetVolumeInformationA("c:\\", nullptr, 0, &serial, nullptr, nullptr, nullptr, 0)) serial = 0;
  SetErrorMode(previous);
  call.SetVariable(call.NameArg(1), VolumeSerialText(serial));
}

// Reads the fixed version block of kernel32.dll in the system folder; any failure along the way
// answers false.
bool KernelIsMillennium() {
  char path[MAX_PATH] = {};
  if (!GetSystemDirectoryA(path, sizeof path)) return false;
  const std::string kernel = std::string(path) + "\\kernel32.dll";
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeA(kernel.c_str(), &ignored);
  if (size == 0) return false;
  std::vector<char> data(size);
  if (!GetFileVersionInfoA(kernel.c_str(), 0, size, data.data())) return false;
  VS_FIXEDFILEINFO* info = nullptr;
  UINT length = 0;
  if (!VerQueryValueA(data.data(), "\\", reinterpret_cast<void**>(&info), &length) || !info) {
    return false;
  }
  // dwProductVersionMS keeps the major part in its high word and the minor part in its low word,
  // so this compares against major 4, minor 90.
  return info->dwProductVersionMS == MAKELONG(90, 4);
}

OsFacts CurrentOsFacts() {
  OSVERSIONINFOA info{};
  info.dwOSVersionInfoSize = sizeof info;
  GetVersionExA(&info);
  OsFacts facts{info.dwPlatformId, info.dwMajorVersion, info.dwMinorVersion, info.szCSDVersion};
  // The kernel check runs only on the VER_PLATFORM_WIN32_WINDOWS platform; on any other platform
  // kernelIsMillennium keeps its default.
  if (facts.platformId == VER_PLATFORM_WIN32_WINDOWS) facts.kernelIsMillennium = KernelIsMillennium();
  return facts;
}

void GetOsVersion(Call& call) {
  call.SetVariable(call.NameArg(1), OsVersionName(CurrentOsFacts()));
}

// A folder of the user's as the shell records it, with a trailing backslash; empty when the
// shell has no record of it.
std::string ShellFolder(const char* valueName) {
  char path[MAX_PATH + 1] = {};
  // size is one byte short of the buffer, so the value always ends in a null. RRF_NOEXPAND returns
  // expandable strings unexpanded.
  DWORD size = MAX_PATH;
  const LSTATUS status = RegGetValueA(
      HKEY_CURRENT_USER, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders",
      valueName, RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND, nullptr, path, &size);
  // A missing value or an empty path gives empty text rather than a lone backslash.
  if (status != ERROR_SUCCESS || path[0] == '\0') return {};
  std::string folder = path;
  if (folder.back() != '\\') folder += '\\';
  return folder;
}

void GetFavorites(Call& call) {
  call.SetVariable(call.NameArg(1), ShellFolder("Favorites"));
}

void GetDesktop(Call& call) {
  call.SetVariable(call.NameArg(1), ShellFolder("Desktop"));
}

void GetStartup(Call& call) {
  call.SetVariable(call.NameArg(1), ShellFolder("Startup"));
}

std::string ClassesDefaultValue(const std::string& key) {
  char value[1024] = {};
  // One byte is held back so the copied value always ends in a null; any failure gives empty text.
  DWORD size = sizeof value - 1;
  if (RegGetValueA(HKEY_CLASSES_ROOT, key.c_str(), nullptr, RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ |
                   RRF_NOEXPAND, nullptr, value, &size) != ERROR_SUCCESS) {
    return {};
  }
  return value;
}

void GetAssociation(Call& call) {
  const std::string extension = FileExtension(call.ResolveArg(1));
  // These are two lookups. The extension's default value names a file type, for example .abc to
  // abcfile, whose Shell\Open\Command default value is the command line. An empty result at either
  // step ends the chain with empty text.
  const std::string fileType = extension.empty() ? "" : ClassesDefaultValue(extension);
  const std::string command =
      fileType.empty() ? "" : ClassesDefaultValue(fileType + "\\Shell\\Open\\Command");
  // FieldOf takes the second field split at double quotes. For "C:\P\app.exe" "%1" the fields are
  // empty, C:\P\app.exe, a blank and %1, so the answer is the program path.
  const std::string program(FieldOf(command, "\"", 2, call.State()));
  call.SetVariable(call.NameArg(2), program);
}

void ExecutablePath(Call& call) {
  char path[MAX_PATH] = {};
  const DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
  const std::string file(path, length);
  // The text is cut just after the last backslash, keeping it. With no backslash, npos + 1 wraps
  // to 0 and the answer is empty.
  call.SetVariable(call.NameArg(1), file.substr(0, file.find_last_of('\\') + 1));
}

void Version(Call& call) {
  BridgeHost& host = HostOf(call);
  // The version number is shown under the host's application title and owned by its owner window;
  // nothing is stored.
  const std::string text = std::to_string(host.Player().FlashVersion());
  MessageBoxA(host.Owner(), text.c_str(), host.Window().ApplicationTitle().c_str(), MB_OK);
}

constexpr CommandEntry kCommands[] = {
    {"getlocaltime", "1 name", "1: the time in the system's long time format",
     "The current local time of day.", GetLocalTime},
    {"getcpuspeed", "1 name", "1: the processor's clock in whole MHz",
     "Measures the processor's clock over half a second, during which the program does not "
     "respond.",
     GetCpuSpeed},
    {"getramsize", "1 name", "1: total physical memory in kilobytes",
     "A fraction shows when the byte count is not a multiple of 1024.", GetRamSize},
    {"hdserial", "1 name", "1: the serial number of drive C: as XXXX-XXXX",
     "Upper-case hexadecimal; \"0000-0000\" when drive C: cannot be read.", HdSerial},
    {"getosversion", "1 name",
     "1: \"win95\", \"win98\", \"winme\", \"winnt\", \"win2k\", \"winxp\" or \"other\"",
     "The running Windows; every later version is \"other\".", GetOsVersion},
    {"getfavorites", "1 name", "1: the Favorites folder with a trailing backslash",
     "Empty when the shell has no such folder.", GetFavorites},
    {"getdesktop", "1 name", "1: the Desktop folder with a trailing backslash",
     "Empty when the shell has no such folder.", GetDesktop},
    {"getstartup", "1 name", "1: the Startup folder with a trailing backslash",
     "Empty when the shell has no such folder.", GetStartup},
    {"getassociation", "1 file name or extension (resolved), 2 name",
     "2: the program that opens such files",
     "The open command's program path without its quotes (the whole command when it has none); "
     "empty when no program is associated.",
     GetAssociation},
    {"executablepath", "1 name", "1: this program's folder with a trailing backslash", "",
     ExecutablePath},
    {"version", "none", "", "Shows the player's version number in a message box.", Version},
};

}  // namespace

void RegisterMachineCommands(CommandTable& table) {
  table.AddFamily("Machine facts", kCommands);
}

}  // namespace vantrel
