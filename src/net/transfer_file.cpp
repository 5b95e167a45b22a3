/*
 * Writes downloads through a Win32 handle to PATH.part, which Commit closes and moves over PATH.
 * Without a successful Commit, the destructor either deletes the part file or stamps it with the
 * given source time, so that a later download with the same time resumes at its end. UploadFile
 * reads an existing file in blocks, and LocalFileSize reports a file's size or -1.
 */
#include "net/transfer_file.h"

#include <windows.h>

#include "core/failure.h"
#include "platform/system_error.h"

namespace vantrel {
namespace {

[[noreturn]] void FailFile(const std::string& what, const std::string& path) {
  throw Failure("Cannot " + what + " " + path + ": " + SystemReason(GetLastError()) + ".");
}

}  // namespace

// CREATE_ALWAYS empties any existing part file. With no source time, the destructor deletes the
// file if it is not committed.
DownloadFile::DownloadFile(const std::string& path) : path_(path), writing_(path + ".part") {
  handle_ = CreateFileA(writing_.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                        FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle_ == INVALID_HANDLE_VALUE) FailFile("create", path);
}

DownloadFile::DownloadFile(const std::string& path, std::optional<std::uint64_t> sourceTime)
    : path_(path), writing_(path + ".part"), sourceTime_(sourceTime) {
  // OPEN_ALWAYS keeps an earlier part file's bytes, and read access lets Continued read its time
  // and size.
  handle_ = CreateFileA(writing_.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                        OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle_ == INVALID_HANDLE_VALUE) FailFile("create", path);
  offset_ = Continued();
  // A part file that cannot be continued is truncated here, so its old bytes never precede the new
  // ones.
  if (offset_ == 0) Restart();
}

// The size of a partial file stamped with the source's time; 0 for any other.
std::int64_t DownloadFile::Continued() {
  FILETIME written{};
  LARGE_INTEGER size{};
  if (!sourceTime_ || !GetFileTime(handle_, nullptr, nullptr, &written) ||
      !GetFileSizeEx(handle_, &size)) {
    return 0;
  }
  auto stamp = (static_cast<std::uint64_t>(written.dwHighDateTime) << 32) | written.dwLowDateTime;
  if (stamp != *sourceTime_) return 0;
  LARGE_INTEGER end{};
  // Moving to the end makes Write append after the bytes already there. If the move fails, the
  // file counts as fresh.
  if (!SetFilePointerEx(handle_, end, nullptr, FILE_END)) return 0;
  return size.QuadPart;
}

void DownloadFile::Restart() {
  LARGE_INTEGER start{};
  if (!SetFilePointerEx(handle_, start, nullptr, FILE_BEGIN) || !SetEndOfFile(handle_)) {
    FailFile("write", path_);
  }
  offset_ = 0;
}

DownloadFile::~DownloadFile() {
  if (handle_ == INVALID_HANDLE_VALUE) return;
  LARGE_INTEGER size{};
  // A file is kept only when the download is uncommitted, has a source time and holds at least one
  // byte; an empty one is deleted.
  bool keep = !committed_ && sourceTime_ && GetFileSizeEx(handle_, &size) && size.QuadPart > 0;
  if (keep) {
    FILETIME stamp{static_cast<DWORD>(*sourceTime_), static_cast<DWORD>(*sourceTime_ >> 32)};
    // If the stamp cannot be set, the file is deleted, since the next download would empty an
    // unstamped part anyway.
    keep = SetFileTime(handle_, nullptr, nullptr, &stamp) != 0;
  }
  CloseHandle(handle_);
  if (!committed_ && !keep) DeleteFileA(writing_.c_str());
}

void DownloadFile::Write(std::string_view bytes) {
  DWORD written = 0;
  if (!WriteFile(handle_, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ||
      written != bytes.size()) {
    FailFile("write", path_);
  }
}

void DownloadFile::Commit() {
  // The handle is closed before the rename and marked invalid, so the destructor returns at once
  // instead of closing or deleting anything.
  CloseHandle(handle_);
  handle_ = INVALID_HANDLE_VALUE;
  if (!MoveFileExA(writing_.c_str(), path_.c_str(), MOVEFILE_REPLACE_EXISTING)) {
    DWORD error = GetLastError();
    if (!sourceTime_) DeleteFileA(writing_.c_str());  // a download that can go on keeps its bytes
    // DeleteFileA may overwrite the error code, so the rename's code is restored before FailFile
    // reads it.
    SetLastError(error);
    FailFile("save", path_);
  }
  committed_ = true;
}

UploadFile::UploadFile(const std::string& path) : path_(path) {
  handle_ = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle_ == INVALID_HANDLE_VALUE) FailFile("open", path);
}

UploadFile::~UploadFile() {
  CloseHandle(handle_);
}

std::size_t UploadFile::Read(char* buffer, std::size_t size) {
  DWORD got = 0;
  if (!ReadFile(handle_, buffer, static_cast<DWORD>(size), &got, nullptr)) FailFile("read", path_);
  return got;
}

std::uint64_t UploadFile::Size() const {
  LARGE_INTEGER size{};
  GetFileSizeEx(handle_, &size);
  return static_cast<std::uint64_t>(size.QuadPart);
}

std::int64_t LocalFileSize(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  // -1 comes from any failure to read the attributes, not only from a missing file.
  if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return -1;
  return (static_cast<std::int64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

}  // namespace vantrel
