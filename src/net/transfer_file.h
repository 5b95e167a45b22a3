#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vantrel {

// A download's local file: written under a temporary name (FILE.part) beside the target and
// renamed over it by Commit, so that a failed transfer leaves no file that looks complete (an
// older file of that name stays as it was). Failures throw Failure naming the file.
//
// Without Commit the temporary file is deleted, except for a download that can be continued: one
// given the modification time of its source keeps what arrived, stamped with that time, and a
// later download of a source with the same time starts where it ended (Offset). Any other partial
// file is emptied first, so bytes of two different sources never meet in one file.
class DownloadFile {
 public:
  explicit DownloadFile(const std::string& path);
  // `sourceTime`: the source's modification time as a FILETIME value; nothing when it is not
  // known (the download then cannot be continued).
  DownloadFile(const std::string& path, std::optional<std::uint64_t> sourceTime);
  ~DownloadFile();
  DownloadFile(const DownloadFile&) = delete;
  DownloadFile& operator=(const DownloadFile&) = delete;

  // Bytes already in the file from an earlier download of the same source.
  std::int64_t Offset() const { return offset_; }
  // Starts again from an empty file (the server cannot continue this one).
  void Restart();
  void Write(std::string_view bytes);
  void Commit();

 private:
  std::int64_t Continued();

  std::string path_;
  std::string writing_;
  void* handle_;
  std::optional<std::uint64_t> sourceTime_;
  std::int64_t offset_ = 0;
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
