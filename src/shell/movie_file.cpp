/*
 * Chooses an unused movie file name in a folder, and reads a movie's frame rectangle from the
 * first bytes of its file.
 */
#include "shell/movie_file.h"

#include <windows.h>

#include <cstdint>
#include <vector>

#include "core/failure.h"
#include "platform/files.h"
#include "platform/system_error.h"

namespace vantrel {
namespace {

// A compressed header needs more than the 25 bytes a plain one does; this is plenty.
constexpr DWORD kHeaderReadSize = 4096;

}  // namespace

std::string PickMovieFileName(const std::string& folder) {
  std::string name = "rf.swf";
  // Numbering starts at 1 after the bare name: if rf.swf exists and rf1.swf does not, the result
  // is rf1.swf.
  for (int n = 1; FileExists(folder + name); ++n) name = "rf" + std::to_string(n) + ".swf";
  return name;
}

FrameRect ReadSwfHeaderBytes(const std::string& path) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    throw Failure("Cannot open file \"" + path + "\". " + SystemMessage(GetLastError()));
  }
  std::vector<std::uint8_t> start(kHeaderReadSize);
  DWORD read = 0;
  ReadFile(file, start.data(), kHeaderReadSize, &read, nullptr);
  CloseHandle(file);
  // A file shorter than the buffer yields fewer bytes; the buffer is cut to the count read before
  // HeaderRectBytes gets it.
  start.resize(read);
  return ReadFrameRect(HeaderRectBytes(start));
}

}  // namespace vantrel
