/*
 * Decides whether another copy with the same title is running, using two named mutexes, and lets a
 * second copy find and raise the first copy's window. The constructor holds the first mutex as a
 * short lock while it tests the second. The first copy keeps owning the second mutex until the
 * object is destroyed. BringFirstInstanceForward walks all top-level windows with Visit,
 * collecting candidates in a Search, and falls back to OwnedWindow.
 */
#include "shell/one_instance.h"

namespace vantrel {
namespace {

constexpr char kApplicationClass[] = "TApplication";

// Visit fills the two window fields; each keeps the first matching window found.
struct Search {
  DWORD ownProcess;
  std::string title;
  const char* windowClass;
  std::string executable;
  HWND applicationWindow = nullptr;
  HWND sameExecutableWindow = nullptr;
};

std::string ClassOf(HWND window) {
  char name[256] = {};
  GetClassNameA(window, name, sizeof name);
  return name;
}

std::string TextOf(HWND window) {
  char text[1024] = {};
  GetWindowTextA(window, text, sizeof text);
  return text;
}

std::string ProcessImage(DWORD pid) {
  // Limited-information access suffices for the image name. On any failure the result is empty, so
  // the path comparison in Visit fails.
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
  if (!process) return "";
  char path[MAX_PATH * 2] = {};
  DWORD size = sizeof path;
  if (!QueryFullProcessImageNameA(process, 0, path, &size)) path[0] = 0;
  CloseHandle(process);
  return path;
}

std::string OwnImage() {
  char path[MAX_PATH * 2] = {};
  GetModuleFileNameA(nullptr, path, sizeof path);
  return path;
}

BOOL CALLBACK Visit(HWND window, LPARAM data) {
  auto& search = *reinterpret_cast<Search*>(data);
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  // Windows of this process are skipped, so the caller never finds itself.
  if (pid == search.ownProcess) return TRUE;
  const std::string cls = ClassOf(window);
  if (!search.applicationWindow && cls == kApplicationClass && TextOf(window) == search.title) {
    search.applicationWindow = window;
  }
  // Matching needs the same class, visibility, and the same full executable path compared without
  // regard to case.
  if (!search.sameExecutableWindow && cls == search.windowClass && IsWindowVisible(window) &&
      lstrcmpiA(ProcessImage(pid).c_str(), search.executable.c_str()) == 0) {
    search.sameExecutableWindow = window;
  }
  // Always continues, so both candidate kinds can be found in one pass.
  return TRUE;
}

struct OwnedSearch {
  HWND owner;
  const char* windowClass;
  HWND found = nullptr;
};

BOOL CALLBACK VisitOwned(HWND window, LPARAM data) {
  auto& search = *reinterpret_cast<OwnedSearch*>(data);
  if (GetWindow(window, GW_OWNER) != search.owner || ClassOf(window) != search.windowClass) {
    return TRUE;
  }
  search.found = window;
  // Returning FALSE stops enumeration at the first owned window of the class.
  return FALSE;
}

HWND OwnedWindow(HWND owner, const char* windowClass) {
  OwnedSearch search{owner, windowClass};
  EnumWindows(VisitOwned, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

}  // namespace

OneInstanceNames OneInstanceNamesFor(const std::string& title) {
  const std::string base = title + ".OneInstance.";
  return {base + "CriticalSection", base + "Default"};
}

OneInstance::OneInstance(const std::string& title) {
  const OneInstanceNames names = OneInstanceNamesFor(title);
  HANDLE critical = CreateMutexA(nullptr, TRUE, names.criticalSection.c_str());
  // If the lock mutex already exists, another copy is in this constructor at the same moment, and
  // this one counts as second. Failing to create the mutex counts as second too.
  if (!critical || GetLastError() == ERROR_ALREADY_EXISTS) {
    if (critical) CloseHandle(critical);
    second_ = true;
    return;
  }
  running_ = CreateMutexA(nullptr, FALSE, names.running.c_str());
  // A copy that ended without releasing it leaves the mutex abandoned: that one runs no longer.
  const DWORD wait = running_ ? WaitForSingleObject(running_, 0) : WAIT_FAILED;
  ReleaseMutex(critical);
  CloseHandle(critical);
  // Only a timeout means another copy owns the running mutex. A failed wait, or no mutex at all,
  // counts as a first copy; with running_ null the destructor then does nothing.
  second_ = wait == WAIT_TIMEOUT;
  if (second_ && running_) {
    CloseHandle(running_);
    running_ = nullptr;
  }
}

OneInstance::~OneInstance() {
  if (!running_) return;
  ReleaseMutex(running_);
  CloseHandle(running_);
}

// The first copy gives its application window the title of its settings soon after start, so
// the copy is looked for by its executable first, then by the application window's title.
bool BringFirstInstanceForward(const std::string& title, const char* windowClass) {
  Search search{GetCurrentProcessId(), title, windowClass, OwnImage()};
  EnumWindows(Visit, reinterpret_cast<LPARAM>(&search));
  HWND target = search.sameExecutableWindow;
  if (!target && search.applicationWindow) {
    target = OwnedWindow(search.applicationWindow, windowClass);
  }
  if (!target) return false;
  // A minimised window is restored instead of being brought to the foreground.
  if (IsIconic(target)) {
    ShowWindow(target, SW_RESTORE);
  } else {
    SetForegroundWindow(target);
  }
  return true;
}

}  // namespace vantrel
