/*
 * Tests two movie-file helpers, each in a folder of its own. PickMovieFileName must return the
 * first free name in the series rf.swf, rf1.swf, rf2.swf. ReadSwfHeaderBytes must read the frame
 * rectangle from an uncompressed header and from a zlib-compressed header, both built in memory.
 * ScratchFolder makes a fresh folder for each test and deletes the files in it, then the folder,
 * when it goes out of scope, so no case sees another case's files.
 */
#include "shell/movie_file.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "core/failure.h"
#include "platform/files.h"
#include "platform/system_error.h"

namespace vantrel {
namespace {

// A folder of its own under the temporary folder, removed with everything in it.
class ScratchFolder {
 public:
  ScratchFolder() {
    // The process id plus a per-process counter keeps apart the folders of concurrent runs and of
    // successive tests in one run. The trailing backslash lets file names be appended directly.
    path_ = TempDir() + "vantrel-shell-" + std::to_string(GetCurrentProcessId()) + "-" +
            std::to_string(counter_++) + "\\";
    CreateDirectoryA(path_.c_str(), nullptr);
  }
  ~ScratchFolder() {
    WIN32_FIND_DATAA found;
    // The files directly inside are deleted first, because RemoveDirectoryA only removes an empty
    // folder.
    HANDLE search = FindFirstFileA((path_ + "*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
      do {
        DeleteFileA((path_ + found.cFileName).c_str());
      } while (FindNextFileA(search, &found));
      FindClose(search);
    }
    RemoveDirectoryA(path_.c_str());
  }
  const std::string& path() const { return path_; }
  void Touch(const std::string& name) const { WriteFileText(path_ + name, "x"); }

 private:
  static inline int counter_ = 0;
  std::string path_;
};

struct PickCase {
  std::vector<std::string> present;
  std::string expected;
};

class PickMovieFileNameTest : public testing::TestWithParam<PickCase> {};

TEST_P(PickMovieFileNameTest, TakesTheFirstFreeName) {
  ScratchFolder folder;
  for (const std::string& name : GetParam().present) folder.Touch(name);
  EXPECT_EQ(PickMovieFileName(folder.path()), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Folders, PickMovieFileNameTest,
    testing::Values(PickCase{{}, "rf.swf"}, PickCase{{"rf.swf"}, "rf1.swf"},
                    PickCase{{"rf.swf", "rf1.swf"}, "rf2.swf"},
                    PickCase{{"rf.swf", "rf1.swf", "rf2.swf", "rf3.swf"}, "rf4.swf"},
                    PickCase{{"rf1.swf"}, "rf.swf"}, PickCase{{"rf.swf", "rf2.swf"}, "rf1.swf"},
                    PickCase{{"RF.SWF"}, "rf1.swf"}),
    [](const auto& info) { return std::to_string(info.index); });

// Header of a movie 686 x 347 pixels: Xmax 13720 and Ymax 6940 twips in 15-bit fields.
std::string MovieBytes(bool compressed) {
  const std::string rect("\x78\x00\x06\xB3\x00\x00\x0D\x8E\x00", 9);
  std::string body = rect + std::string("\x00\x0C\x01\x00\x40\x00\x00\x00", 8);
  std::string head = std::string(compressed ? "CWS" : "FWS") + '\x08';
  // The length field is the 8-byte header plus the 17-byte body, 25, written little-endian as 19
  // 00 00 00. The compressed form keeps this uncompressed length, while its body follows in
  // deflated form.
  unsigned length = static_cast<unsigned>(8 + body.size());
  for (int i = 0; i < 4; ++i) head += static_cast<char>((length >> (8 * i)) & 0xFF);
  if (!compressed) return head + body;
  // compressBound gives a worst-case output size, and compress rewrites size to the bytes actually
  // produced, so the resize drops the unused tail.
  uLongf size = compressBound(static_cast<uLong>(body.size()));
  std::string packed(size, '\0');
  compress(reinterpret_cast<Bytef*>(packed.data()), &size,
           reinterpret_cast<const Bytef*>(body.data()), static_cast<uLong>(body.size()));
  packed.resize(size);
  return head + packed;
}

// Twips are twentieths of a pixel, so 13720 / 20 = 686 and 6940 / 20 = 347. Streaming the flag
// into each message shows which form failed.
TEST(ReadSwfHeaderBytesTest, ReadsTheNativeSizeOfPlainAndCompressedMovies) {
  ScratchFolder folder;
  for (bool compressed : {false, true}) {
    const std::string path = folder.path() + (compressed ? "c.swf" : "p.swf");
    WriteFileText(path, MovieBytes(compressed));
    FrameRect rect = ReadSwfHeaderBytes(path);
    EXPECT_EQ(rect.xMax, 13720) << compressed;
    EXPECT_EQ(rect.yMax, 6940) << compressed;
    EXPECT_EQ(SwfFrameWidth(rect), 686) << compressed;
    EXPECT_EQ(SwfFrameHeight(rect), 347) << compressed;
  }
}

TEST(ReadSwfHeaderBytesTest, MissingFileFails) {
  ScratchFolder folder;
  EXPECT_THROW(ReadSwfHeaderBytes(folder.path() + "absent.swf"), Failure);
}

}  // namespace
}  // namespace vantrel
