#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace vantrel {

// A download's local file: written under a temporary name beside the target and renamed over it
// by Commit, so that a failed transfer leaves no file that looks complete (an older file of that
// name stays as it was). Without Commit the temporary file is deleted. A resumed download instead
// appends to the target itself. Failures throw Failure naming the file.
class DownloadFile {
 public:
  enum class Mode { kReplace, kAppend };
  DownloadFile(const std::string& path, Mode mode);
  ~DownloadFile();
  DownloadFile(const DownloadFile&) = delete;
  DownloadFile& operator=(const DownloadFile&) = delete;

  void Write(std::string_view bytes);
  void Commit();

 private:
  std::string path_;
  std::string writing_;
  void* handle_;
  bool committed_ = false;
};

// A local file read from the start in blocks (uploads).
class UploadFile {
 public:
  explicit UploadFile(const std::string& path);
  ~UploadFile();
  UploadFile(const UploadFile&) = delete;
  UploadFile& operator=(const UploadFile&) = delete;

  std::size_t Read(char* buffer, std::size_t size);
  std::uint64_t Size() const;

 private:
  std::string path_;
  void* handle_;
};

// The size of a local file; nothing when it does not exist.
std::int64_t LocalFileSize(const std::string& path);

}  // namespace vantrel
