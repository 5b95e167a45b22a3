/*
 * Win32 wrappers for files, folders, drives, windows and the processor clock. File reads and
 * writes use a closing handle wrapper and move at most 1 MiB per call, because ReadFile and
 * WriteFile take a DWORD count. Failures are thrown as Failure with the file's name.
 */
#include "bridge/helpers.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "core/failure.h"
#include "shell/host_files.h"

namespace vantrel {
namespace {

// Closes the handle when it leaves scope, so each throw below leaves no file open; copying is
// deleted so the handle is closed exactly once.
class FileHandle {
 public:
  explicit FileHandle(HANDLE handle) : handle_(handle) {}
  ~FileHandle() {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  HANDLE get() const { return handle_; }
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }

 private:
  HANDLE handle_;
};

// One ReadFile or WriteFile call moves at most this much.
constexpr std::size_t kChunk = 1u << 20;

}  // namespace

std::string TempDir() {
  char buffer[256] = {};
  const DWORD length = GetTempPathA(sizeof buffer, buffer);
  // GetTempPathA returns 0 on error and the size it needs when the path does not fit; both give an
  // empty result.
  if (length == 0 || length >= sizeof buffer) return {};
  return std::string(buffer, length);
}

std::string ReadFileText(const std::string& file, std::size_t spare) {
  FileHandle handle(CreateFileA(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!handle.valid()) throw Failure("Cannot open file " + file);
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(handle.get(), &size)) throw Failure("Cannot read file " + file);
  const auto total = static_cast<unsigned long long>(size.QuadPart);
  std::string text;
  // Compared against max_size minus spare, so total plus spare cannot overflow.
  if (total > text.max_size() - spare) throw Failure("File too large: " + file);
  text.reserve(static_cast<std::size_t>(total) + spare);
  // Reserving the spare and then resizing to the file's size makes one allocation that a caller's
  // append of up to spare bytes does not grow.
  text.resize(static_cast<std::size_t>(total));
  std::size_t done = 0;
  while (done < text.size()) {
    DWORD read = 0;
    const auto wanted = static_cast<DWORD>(std::min(kChunk, text.size() - done));
    if (!ReadFile(handle.get(), text.data() + done, wanted, &read, nullptr)) {
      throw Failure("Cannot read file " + file);
    }
    if (read == 0) break;  // the file shrank while we read it
    done += read;
  }
  text.resize(done);
  return text;
}

void WriteFileText(const std::string& file, const std::string& text) {
  FileHandle handle(CreateFileA(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!handle.valid()) throw Failure("Cannot create file " + file);
  std::size_t done = 0;
  while (done < text.size()) {
    DWORD written = 0;
    const auto wanted = static_cast<DWORD>(std::min(kChunk, text.size() - done));
    // A zero-byte write would never advance done, so it counts as failure instead of looping.
    if (!WriteFile(handle.get(), text.data() + done, wanted, &written, nullptr) || written == 0) {
      throw Failure("Cannot write file " + file);
    }
    done += written;
  }
}

void ListSubfolders(const std::string& folder, std::vector<std::string>& list) {
  std::string pattern = folder;
  if (pattern.empty() || pattern.back() != '\\') pattern += '\\';
  pattern += '*';
  WIN32_FIND_DATAA entry;
  HANDLE search = FindFirstFileA(pattern.c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) return;
  constexpr DWORD kLeftOut = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
  do {
    const DWORD attributes = entry.dwFileAttributes;
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) && !(attributes & kLeftOut) &&
        entry.cFileName[0] != '.') {
      list.emplace_back(entry.cFileName);
    }
  } while (FindNextFileA(search, &entry));
  FindClose(search);
}

std::string ReadInternetShortcutUrl(const std::string& file) {
  char buffer[2048] = {};
  // An absent key yields the empty default; a longer URL comes back cut to fit the 2048-byte
  // buffer.
  GetPrivateProfileStringA("InternetShortcut", "URL", "", buffer, sizeof buffer, file.c_str());
  return buffer;
}

double MeasureCpuSpeed() {
  const HANDLE process = GetCurrentProcess();
  const HANDLE thread = GetCurrentThread();
  const DWORD priorityClass = GetPriorityClass(process);
  const int threadPriority = GetThreadPriority(thread);
  SetPriorityClass(process, REALTIME_PRIORITY_CLASS);
  SetThreadPriority(thread, THREAD_PRIORITY_TIME_CRITICAL);
  Sleep(10);
  const unsigned long long start = __builtin_ia32_rdtsc();
  Sleep(500);
  const unsigned long long end = __builtin_ia32_rdtsc();
  SetThreadPriority(thread, threadPriority);
  SetPriorityClass(process, priorityClass);
  // Ticks over 500 ms divided by 500000 are ticks per microsecond, that is MHz; for example,
  // 1,500,000,000 ticks give 3000.
  return static_cast<std::uint32_t>(end - start) / 500000.0;
}

std::string FirstCdDrive() {
  char drives[129] = {};
  const DWORD length = GetLogicalDriveStringsA(sizeof drives, drives);
  // A result above the buffer size is the size the list would need, so the list did not fit.
  if (length > sizeof drives) throw Failure(SystemMessage(ERROR_OUTOFMEMORY));
  // The roots are NUL-separated and the list ends with an empty string, so stepping past each
  // terminator reaches the next root until the final NUL.
  for (const char* root = drives; *root != '\0'; root += std::strlen(root) + 1) {
    if (GetDriveTypeA(root) == DRIVE_CDROM) return root;
  }
  return {};
}

BOOL CALLBACK EnumWindowsEntry(HWND window, LPARAM lParam) {
  char title[256] = {};
  if (GetWindowTextA(window, title, sizeof title) == 0) return TRUE;
  if (!IsWindowVisible(window)) return TRUE;
  RECT rect{};
  GetWindowRect(window, &rect);
  if (rect.right - rect.left <= 0 || rect.bottom - rect.top <= 0) return TRUE;
  auto& list = *reinterpret_cast<std::vector<std::string>*>(lParam);
  list.push_back(std::string(title) + "," +
                 std::to_string(reinterpret_cast<std::uintptr_t>(window)));
  return TRUE;
}

}  // namespace vantrel
