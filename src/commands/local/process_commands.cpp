/*
 * Implements the Programs and processes family: opening documents through the shell, starting a
 * program with explicit window and priority settings, and ending either the program started last
 * or any process by id. ProcessStarter is the family's state, reached through FamilyOf. exec_adv
 * fills its settings and calls Start, after which exec_adv_close, exec_adv_kill and
 * exec_adv_lastid act on that program. Close and PostQuit need a successful start first and
 * otherwise throw Failure with kNotRunning. exec_adv_killbyid uses no state: it posts WM_CLOSE to
 * the process's top-level windows and ends the process only if it has not exited within the
 * time-out.
 */
#include "commands/local/process_commands.h"

#include <windows.h>
#include <shellapi.h>

#include <vector>

#include "core/bridge/call.h"
#include "core/failure.h"
#include "core/system/process_start.h"
#include "platform/system_error.h"

namespace vantrel {
namespace {

constexpr const char* kNotRunning = "Process is not running";

// Carries the wanted process id into the EnumWindows callback and collects the thread of each
// matching window; a thread owning several windows appears once per window.
struct ThreadSearch {
  DWORD processId;
  std::vector<DWORD> threads;
};

BOOL CALLBACK CollectWindowThread(HWND window, LPARAM lParam) {
  // lParam is the address of the ThreadSearch that WindowThreadsOf passed to EnumWindows.
  auto& search = *reinterpret_cast<ThreadSearch*>(lParam);
  DWORD owner = 0;
  const DWORD thread = GetWindowThreadProcessId(window, &owner);
  if (owner == search.processId) search.threads.push_back(thread);
  // Returning TRUE keeps the enumeration going over every top-level window.
  return TRUE;
}

// The threads of the process's top-level windows.
std::vector<DWORD> WindowThreadsOf(DWORD processId) {
  ThreadSearch search{processId, {}};
  EnumWindows(CollectWindowThread, reinterpret_cast<LPARAM>(&search));
  return search.threads;
}

BOOL CALLBACK CloseWindowOfProcess(HWND window, LPARAM lParam) {
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  // The process id travels in lParam itself; each matching window gets WM_CLOSE posted without
  // waiting for it to be handled.
  if (owner == static_cast<DWORD>(lParam)) PostMessageA(window, WM_CLOSE, 0, 0);
  return TRUE;
}

// The process starter: its settings for the next start, and the program it started last. The
// process handle stays open, so that closing acts on that program and never on a later one that
// the system gave the same id.
class ProcessStarter {
 public:
  ProcessStarter() = default;
  // Destroying the starter closes only the handle of the last started program; the program itself
  // keeps running.
  ~ProcessStarter() { Forget(); }
  ProcessStarter(const ProcessStarter&) = delete;
  ProcessStarter& operator=(const ProcessStarter&) = delete;

  // Filled by ExecAdv before each Start and kept between starts, so a priority or window code that
  // is not accepted leaves the earlier choice in place.
  ProcessStartSettings settings;

  void Start() {
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    // lpTitle points into settings.title, which outlives the CreateProcessA call.
    if (!settings.title.empty()) startup.lpTitle = settings.title.data();
    // All three flags are always set, so every start passes the position, size and show mode taken
    // from settings.
    startup.dwFlags = STARTF_USEPOSITION | STARTF_USESIZE | STARTF_USESHOWWINDOW;
    startup.dwX = static_cast<DWORD>(settings.left);
    startup.dwY = static_cast<DWORD>(settings.top);
    startup.dwXSize = static_cast<DWORD>(settings.width);
    startup.dwYSize = static_cast<DWORD>(settings.height);
    startup.wShowWindow = ShowCommand(settings.show);
    const std::string application = TrimBlanks(settings.applicationName);
    const std::string folder = TrimBlanks(settings.currentFolder);
    // CreateProcessA may write into its command line, so a writable, null-terminated copy is
    // passed instead of the settings string.
    std::vector<char> commandLine(settings.commandLine.begin(), settings.commandLine.end());
    commandLine.push_back('\0');
    PROCESS_INFORMATION started{};
    // An empty application name passes null so that the program is taken from the command line,
    // and an empty folder inherits the current one. No handles are inherited.
    if (!CreateProcessA(application.empty() ? nullptr : application.c_str(), commandLine.data(),
                        nullptr, nullptr, FALSE, PriorityClass(settings.priority), nullptr,
                        folder.empty() ? nullptr : folder.c_str(), &startup, &started)) {
      // On failure the previous program's handle and id are kept, so close, kill and lastid still
      // refer to it.
      throw Failure(SystemErrorText(GetLastError()));
    }
    // The thread handle is not needed and is closed at once.
    CloseHandle(started.hThread);
    // The earlier handle is released only after the new start has succeeded.
    Forget();
    process_ = started.hProcess;
    processId_ = started.dwProcessId;
  }

  // Stays 0 before any start and keeps its value after the program ends.
  DWORD LastId() const { return processId_; }

  // Ends the program with exit code 0; one that has already ended cannot be reached any more.
  void Close() {
    RequireStarted();
    // A zero-time wait that finds the handle signalled means the program has exited; that case is
    // reported with the system text for ERROR_INVALID_PARAMETER.
    if (HasEnded()) throw Failure(SystemErrorText(ERROR_INVALID_PARAMETER));
    if (!TerminateProcess(process_, 0)) throw Failure(SystemErrorText(GetLastError()));
  }

  // Asks the program to quit through the message loops of its windows' threads.
  void PostQuit() {
    RequireStarted();
    if (HasEnded()) return;
    // WM_QUIT goes to the thread queue of each window's thread; a program with no top-level
    // windows gets nothing. The open handle keeps the id from being reused, so windows found by id
    // belong to this program.
    for (DWORD thread : WindowThreadsOf(processId_)) PostThreadMessageA(thread, WM_QUIT, 0, 0);
  }

 private:
  void RequireStarted() const {
    if (!process_) throw Failure(kNotRunning);
  }
  bool HasEnded() const { return WaitForSingleObject(process_, 0) == WAIT_OBJECT_0; }
  void Forget() {
    if (process_) CloseHandle(process_);
    process_ = nullptr;
  }

  static WORD ShowCommand(ProcessStartSettings::Show show) {
    switch (show) {
      case ProcessStartSettings::Show::kHidden: return SW_HIDE;
      case ProcessStartSettings::Show::kMinimized: return SW_SHOWMINIMIZED;
      case ProcessStartSettings::Show::kMaximized: return SW_SHOWMAXIMIZED;
      case ProcessStartSettings::Show::kNormal: break;
    }
    // kNormal, and any value not listed above, falls through to SW_SHOWNORMAL.
    return SW_SHOWNORMAL;
  }

  static DWORD PriorityClass(ProcessStartSettings::Priority priority) {
    switch (priority) {
      case ProcessStartSettings::Priority::kIdle: return IDLE_PRIORITY_CLASS;
      case ProcessStartSettings::Priority::kHigh: return HIGH_PRIORITY_CLASS;
      case ProcessStartSettings::Priority::kRealTime: return REALTIME_PRIORITY_CLASS;
      case ProcessStartSettings::Priority::kNormal: break;
    }
    // kNormal, and any value not listed above, falls through to NORMAL_PRIORITY_CLASS.
    return NORMAL_PRIORITY_CLASS;
  }

  HANDLE process_ = nullptr;
  DWORD processId_ = 0;
};

void Exec(Call& call) {
  const std::string target = call.ResolveArg(1);
  // A null verb asks for the default action. The returned value is ignored, so failures go
  // unreported.
  ShellExecuteA(nullptr, nullptr, target.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

void ExecAdv(Call& call) {
  ProcessStarter& starter = FamilyOf<ProcessStarter>(call);
  ProcessStartSettings& settings = starter.settings;
  settings.title = call.ResolveArg(1);
  // Arguments 2 to 5 arrive as top, left, height, width, and Start places them as y, x, height and
  // width.
  settings.top = call.StrictInt(call.ResolveArg(2));
  settings.left = call.StrictInt(call.ResolveArg(3));
  settings.height = call.StrictInt(call.ResolveArg(4));
  settings.width = call.StrictInt(call.ResolveArg(5));
  settings.applicationName = call.ResolveArg(6);
  settings.commandLine = call.ResolveArg(7);
  settings.currentFolder = call.ResolveArg(8);
  settings.SetPriorityCode(call.ResolveArg(9));
  settings.SetShowCode(call.ResolveArg(10));
  call.ResolveArg(11);
  // The settings are stored before Start, so they persist even when the start fails.
  starter.Start();
}

void ExecAdvClose(Call& call) {
  FamilyOf<ProcessStarter>(call).Close();
}

void ExecAdvKill(Call& call) {
  FamilyOf<ProcessStarter>(call).PostQuit();
}

void ExecAdvLastId(Call& call) {
  call.SetVariable(call.NameArg(1), std::to_string(FamilyOf<ProcessStarter>(call).LastId()));
}

void KillById(DWORD processId, DWORD timeout) {
  // Ending the calling process by id is refused outright.
  if (processId == GetCurrentProcessId()) return;
  // SYNCHRONIZE is needed for the wait and PROCESS_TERMINATE for ending the process. A process
  // that cannot be opened is skipped before any of its windows is asked to close.
  const HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, processId);
  if (!process) return;
  EnumWindows(CloseWindowOfProcess, static_cast<LPARAM>(processId));
  // Waits up to the time-out for the process to exit after WM_CLOSE, then ends it with exit code
  // 0. A time-out of 0 ends it at once unless it has already exited.
  if (WaitForSingleObject(process, timeout) != WAIT_OBJECT_0) TerminateProcess(process, 0);
  CloseHandle(process);
}

void ExecAdvKillById(Call& call) {
  // A negative id becomes a large DWORD after the cast, so -1 is looked up as 4294967295.
  const std::int32_t processId = call.StrictInt(call.ResolveArg(1));
  const std::int32_t timeout = call.StrictInt(call.ResolveArg(2));
  // A negative time-out would mean INFINITE to the system; the wait is always bounded.
  KillById(static_cast<DWORD>(processId), timeout < 0 ? 0 : static_cast<DWORD>(timeout));
}

constexpr CommandEntry kCommands[] = {
    {"exec", "1 file, program or document (resolved)", "",
     "Opens the file with its default action, in a normal window. Nothing is reported.", Exec},
    {"exec_adv",
     "1 window title, 2 top, 3 left, 4 height, 5 width (integers), 6 application name, "
     "7 command line, 8 working folder, 9 priority code, 10 window code, 11 unused (all "
     "resolved)",
     "",
     "Starts a program and remembers it. Priority 1 idle, 2 normal, 3 high, 4 real time; window "
     "1 hidden, 2 minimised, 3 maximised, 4 normal; other codes keep the previous choice. A "
     "program that cannot be started is reported with the system's error.",
     ExecAdv},
    {"exec_adv_close", "none", "",
     "Ends the program exec_adv started last; fails with \"Process is not running\" before "
     "the first start.",
     ExecAdvClose},
    {"exec_adv_kill", "none", "",
     "Asks the windows' threads of the program exec_adv started last to quit; fails with "
     "\"Process is not running\" before the first start.",
     ExecAdvKill},
    {"exec_adv_lastid", "1 name", "1: the process id of the program exec_adv started last",
     "\"0\" before the first start; the id stays after the program ends.", ExecAdvLastId},
    {"exec_adv_killbyid", "1 process id, 2 time-out in ms (resolved, integers)", "",
     "Asks the process's windows to close, waits up to the time-out, then ends it. Nothing is "
     "reported; this program itself is never ended.",
     ExecAdvKillById},
};

}  // namespace

void RegisterProcessCommands(CommandTable& table) {
  table.AddFamily("Programs and processes", kCommands);
}

}  // namespace vantrel
