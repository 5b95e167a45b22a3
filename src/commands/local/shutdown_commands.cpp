/*
 * Registers shutdown, restart and logoff, which all go through EndSession with a different
 * ExitWindowsEx flag. EndSession can ask the user first, and on NT platforms it enables the
 * shutdown privilege in the process token. It then tells the host window to expect the system's
 * close request before asking Windows to end the session. If the user cancels or the privilege
 * cannot be enabled, the command returns without doing anything.
 */
#include "commands/local/shutdown_commands.h"

#include <windows.h>

#include "bridge/bridge_host.h"
#include "core/bridge/call.h"

namespace vantrel {
namespace {

// Enables SeShutdownPrivilege in this process's token. The token is closed whether or not the
// lookup and adjustment succeed.
bool EnableShutdownPrivilege() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) {
    return false;
  }
  TOKEN_PRIVILEGES privileges{};
  privileges.PrivilegeCount = 1;
  privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
  // AdjustTokenPrivileges reports success even when the token lacks the privilege, setting
  // ERROR_NOT_ALL_ASSIGNED instead. The last-error check catches that case.
  bool enabled = LookupPrivilegeValueA(nullptr, "SeShutdownPrivilege",
                                       &privileges.Privileges[0].Luid) &&
                 AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr) &&
                 GetLastError() == ERROR_SUCCESS;
  CloseHandle(token);
  return enabled;
}

// "ask" (exactly) first asks the user; the program then takes the system's close request as
// one made on the movie's behalf. The session ends without force, so programs may still refuse.
void EndSession(Call& call, UINT how) {
  const std::string mode = call.ResolveArg(1);
  const std::string question = call.ResolveArg(2);
  BridgeHost& host = HostOf(call);
  // Any mode other than exactly "ask" skips the question. When it is asked, Cancel or closing the
  // box ends the command.
  if (mode == "ask" && MessageBoxA(host.Owner(), question.c_str(),
                                   host.Window().ApplicationTitle().c_str(),
                                   MB_OKCANCEL | MB_ICONINFORMATION) != IDOK) {
    return;
  }
  OSVERSIONINFOA version{};
  version.dwOSVersionInfoSize = sizeof version;
  GetVersionExA(&version);
  // On NT platforms, a privilege that cannot be enabled ends the command silently before the
  // window is told anything.
  if (version.dwPlatformId == VER_PLATFORM_WIN32_NT && !EnableShutdownPrivilege()) return;
  host.Window().ExpectSystemClose();
  // The result of ExitWindowsEx is not checked, so a refused request is not reported to the movie.
  ExitWindowsEx(how, SHTDN_REASON_FLAG_PLANNED);
}

void Shutdown(Call& call) {
  EndSession(call, EWX_SHUTDOWN);
}

void Restart(Call& call) {
  EndSession(call, EWX_REBOOT);
}

void Logoff(Call& call) {
  EndSession(call, EWX_LOGOFF);
}

constexpr CommandEntry kCommands[] = {
    {"shutdown", "1 mode (resolved), 2 question (resolved)", "",
     "Shuts Windows down; with the mode \"ask\" only after the user agrees to the question.",
     Shutdown},
    {"restart", "1 mode (resolved), 2 question (resolved)", "",
     "Restarts Windows; with the mode \"ask\" only after the user agrees to the question.",
     Restart},
    {"logoff", "1 mode (resolved), 2 question (resolved)", "",
     "Logs the user off; with the mode \"ask\" only after the user agrees to the question.",
     Logoff},
};

}  // namespace

void RegisterShutdownCommands(CommandTable& table) {
  table.AddFamily("Shutting down", kCommands);
}

}  // namespace vantrel
