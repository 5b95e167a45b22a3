/*
 * Exercises the host's file helpers against the real file system. TempDir must name an existing
 * folder that ends in a backslash. WriteFileText and ReadFileText must round-trip arbitrary bytes
 * and shrink a longer file, and reading a missing path must throw a Failure whose message names
 * that path.
 */
#include "shell/host_files.h"

#include <gtest/gtest.h>
#include <windows.h>

#include "core/failure.h"

namespace vantrel {
namespace {

TEST(TempDirTest, IsAnExistingFolderWithItsBackslash) {
  std::string temp = TempDir();
  ASSERT_FALSE(temp.empty());
  EXPECT_EQ(temp.back(), '\\');
  DWORD attributes = GetFileAttributesA(temp.c_str());
  ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
  EXPECT_TRUE(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

TEST(FileTextTest, RoundTripKeepsEveryByteAndTruncates) {
  const std::string path =
      TempDir() + "vantrel-host-files-" + std::to_string(GetCurrentProcessId());
  // Eight bytes holding a CR LF pair, an embedded NUL and a high byte; the explicit length keeps
  // the NUL. The 1000-byte write before it proves that the later writes truncate.
  const std::string bytes("a\r\nb\0c\xff\n", 8);
  WriteFileText(path, std::string(1000, 'z'));
  WriteFileText(path, bytes);
  EXPECT_EQ(ReadFileText(path), bytes);
  WriteFileText(path, "");
  EXPECT_EQ(ReadFileText(path), "");
  DeleteFileA(path.c_str());
}

TEST(FileTextTest, MissingFileFailsWithTheSystemsReason) {
  try {
    ReadFileText(TempDir() + "vantrel-no-such-file\\x.txt");
    FAIL() << "no failure";
  } catch (const Failure& failure) {
    EXPECT_NE(failure.message().find("vantrel-no-such-file"), std::string::npos)
        << failure.message();
  }
}

}  // namespace
}  // namespace vantrel
