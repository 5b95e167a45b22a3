/*
 * Reads and replaces whole files and answers simple path questions through the ANSI Win32 file
 * API. ReadFileText sizes its string from the file size and reads it in chunks. ReplaceFileContent
 * lets a caller's callback write into a uniquely named file in the target's folder, then puts that
 * file in place with ReplaceFileA or MoveFileExA. If any step fails, it deletes that file.
 * WriteFileText is this path with WriteAll as the callback.
 */
#include "platform/files.h"

#include <windows.h>

#include <algorithm>

#include "core/failure.h"
#include "platform/folders.h"

namespace vantrel {
namespace {

// Owns one handle, with INVALID_HANDLE_VALUE meaning none. Close may run early, and the destructor
// then does nothing.
class FileHandle {
 public:
  explicit FileHandle(HANDLE handle) : handle_(handle) {}
  ~FileHandle() { Close(); }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  HANDLE get() const { return handle_; }
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
  void Close() {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
  }

 private:
  HANDLE handle_;
};

// One ReadFile or WriteFile call moves at most this much.
constexpr std::size_t kChunk = 1u << 20;

// Chunks keep each count within a DWORD, so 3 MiB takes three calls. A zero-byte write counts as
// failure, which keeps the loop from spinning.
void WriteAll(HANDLE handle, const std::string& text, const std::string& file) {
  std::size_t done = 0;
  while (done < text.size()) {
    DWORD written = 0;
    const auto wanted = static_cast<DWORD>(std::min(kChunk, text.size() - done));
    if (!WriteFile(handle, text.data() + done, wanted, &written, nullptr) || written == 0) {
      throw Failure("Cannot write file " + file);
    }
    done += written;
  }
}

// A new, empty file beside `file`, named so that nothing else uses the name.
std::string NewFileBeside(const std::string& file) {
  // The folder part keeps its trailing separator, and a bare name uses "." for the current folder.
  // With a unique number of 0, the system picks the number and creates the empty file, which
  // reserves the name.
  std::string folder = FolderPart(file);
  if (folder.empty()) folder = ".";
  char name[MAX_PATH] = {};
  if (!GetTempFileNameA(folder.c_str(), "vtp", 0, name)) {
    throw Failure("Cannot create file " + file);
  }
  return name;
}

// The old file keeps its attributes, so a hidden file stays hidden; a new file takes the name.
bool PutInPlace(const std::string& written, const std::string& file) {
  // ReplaceFileA is tried only when the target exists. If the target is missing or the replace
  // fails, MoveFileExA renames over it, and write-through flushes the move before it returns.
  if (GetFileAttributesA(file.c_str()) != INVALID_FILE_ATTRIBUTES &&
      ReplaceFileA(file.c_str(), written.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS,
                   nullptr, nullptr)) {
    return true;
  }
  return MoveFileExA(written.c_str(), file.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

}  // namespace

std::string TempDir() {
  char buffer[256] = {};
  const DWORD length = GetTempPathA(sizeof buffer, buffer);
  // The buffer holds 255 characters plus the terminator. For a longer path, GetTempPathA returns
  // the size it needs, at least 256, so empty text is returned.
  if (length == 0 || length >= sizeof buffer) return {};
  return std::string(buffer, length);
}

std::string CurrentFolder() {
  // The first call returns the size including the terminator, and the second returns the length
  // without it. For "C:\Work", that is 8 and then 7.
  const DWORD size = GetCurrentDirectoryA(0, nullptr);
  std::string folder(size, '\0');
  folder.resize(GetCurrentDirectoryA(size, folder.data()));
  return folder;
}

bool FileExists(const std::string& path) {
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string ReadFileText(const std::string& file, std::size_t spare) {
  FileHandle handle(CreateFileA(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!handle.valid()) throw Failure("Cannot open file " + file);
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(handle.get(), &size)) throw Failure("Cannot read file " + file);
  const auto total = static_cast<unsigned long long>(size.QuadPart);
  std::string text;
  // Checked before reserve so that total plus spare cannot exceed max_size. The comparison is done
  // in 64 bits, before the cast to size_t.
  if (total > text.max_size() - spare) throw Failure("File too large: " + file);
  text.reserve(static_cast<std::size_t>(total) + spare);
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
  // Trims the string to the bytes actually read. Bytes added after the size was taken are not
  // read.
  text.resize(done);
  return text;
}

void ReplaceFileContent(const std::string& file, const std::function<void(void* handle)>& write) {
  // A file that cannot be written at all fails as it always did, before anything is made.
  const DWORD attributes = GetFileAttributesA(file.c_str());
  // A read-only file or a folder is rejected before the temporary file is created.
  if (attributes != INVALID_FILE_ATTRIBUTES &&
      (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY))) {
    throw Failure("Cannot create file " + file);
  }
  const std::string written = NewFileBeside(file);
  try {
    // TRUNCATE_EXISTING works because GetTempFileNameA already created the file. With no sharing,
    // nothing else can open the file while it is written.
    FileHandle handle(CreateFileA(written.c_str(), GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!handle.valid()) throw Failure("Cannot create file " + file);
    write(handle.get());
    // Closed here because the file must not stay open while PutInPlace renames it over the target.
    handle.Close();
    if (!PutInPlace(written, file)) throw Failure("Cannot create file " + file);
  } catch (...) {
    // Any failure, including one thrown by the callback, deletes the new file and rethrows, so the
    // target keeps its old content.
    DeleteFileA(written.c_str());
    throw;
  }
}

void WriteFileText(const std::string& file, const std::string& text) {
  ReplaceFileContent(file, [&](void* handle) { WriteAll(handle, text, file); });
}

void ListSubfolders(const std::string& folder, std::vector<std::string>& list) {
  std::string pattern = folder;
  // A backslash is added unless one is already there, then "*" matches every entry: "C:\Data"
  // becomes "C:\Data\*".
  if (pattern.empty() || pattern.back() != '\\') pattern += '\\';
  pattern += '*';
  constexpr DWORD kLeftOut = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
  SearchEntries(pattern, kAnyAttribute, [&](const WIN32_FIND_DATAA& entry) {
    const DWORD attributes = entry.dwFileAttributes;
    // The first-character test excludes ".", ".." and any name beginning with a dot, such as
    // ".cache".
    if (IsFolder(entry) && !(attributes & kLeftOut) && entry.cFileName[0] != '.') {
      list.emplace_back(entry.cFileName);
    }
    return true;
  });
}

std::string ReadInternetShortcutUrl(const std::string& file) {
  char buffer[2048] = {};
  // The default "" makes a missing key read as empty. A longer value is cut to fit the 2048-byte
  // buffer.
  GetPrivateProfileStringA("InternetShortcut", "URL", "", buffer, sizeof buffer, file.c_str());
  return buffer;
}

}  // namespace vantrel
