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

DownloadFile::DownloadFile(const std::string& path, Mode mode)
    : path_(path), writing_(mode == Mode::kAppend ? path : path + ".part") {
  handle_ = CreateFileA(writing_.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                        mode == Mode::kAppend ? OPEN_ALWAYS : CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                        nullptr);
  if (handle_ == INVALID_HANDLE_VALUE) FailFile("create", path);
  if (mode == Mode::kAppend) {
    SetFilePointer(handle_, 0, nullptr, FILE_END);
    committed_ = true;  // nothing to rename; what was written stays
  }
}

DownloadFile::~DownloadFile() {
  if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  if (!committed_) DeleteFileA(writing_.c_str());
}

void DownloadFile::Write(std::string_view bytes) {
  DWORD written = 0;
  if (!WriteFile(handle_, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ||
      written != bytes.size()) {
    FailFile("write", path_);
  }
}

void DownloadFile::Commit() {
  CloseHandle(handle_);
  handle_ = INVALID_HANDLE_VALUE;
  if (writing_ != path_ &&
      !MoveFileExA(writing_.c_str(), path_.c_str(), MOVEFILE_REPLACE_EXISTING)) {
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
  if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return -1;
  return (static_cast<std::int64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

}  // namespace vantrel
