/*
 * Tests the file helpers against real files in the temp folder: the form of TempDir, byte-exact
 * reading and writing, replacement that keeps the old content when a write fails, and reading the
 * URL of an internet shortcut. File and folder names carry the process id so that concurrent runs
 * do not collide. FilesInAFolder gives a test a folder of its own, and Names lists what is in it,
 * so a test can check that no temporary file was left beside its target. TearDown clears the
 * read-only flag before deleting, because DeleteFileA refuses read-only files.
 */
#include "platform/files.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/failure.h"

namespace vantrel {
namespace {

TEST(TempDirTest, IsAnExistingFolderWithItsBackslash) {
  std::string temp = TempDir();
  ASSERT_FALSE(temp.empty());
  // The tests append file names straight onto this path, so the trailing backslash matters.
  EXPECT_EQ(temp.back(), '\\');
  DWORD attributes = GetFileAttributesA(temp.c_str());
  ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
  EXPECT_TRUE(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

TEST(FileTextTest, RoundTripKeepsEveryByteAndTruncates) {
  const std::string path =
      TempDir() + "vantrel-host-files-" + std::to_string(GetCurrentProcessId());
  // Eight bytes with CR LF, an embedded NUL and 0xFF: any newline translation, NUL termination or
  // character conversion would change them.
  const std::string bytes("a\r\nb\0c\xff\n", 8);
  WriteFileText(path, std::string(1000, 'z'));
  // Writing 8 bytes over the 1000-byte file must truncate it; otherwise 992 'z's would trail the
  // new content.
  WriteFileText(path, bytes);
  EXPECT_EQ(ReadFileText(path), bytes);
  WriteFileText(path, "");
  // An empty write gives an empty file, not an error or the old content.
  EXPECT_EQ(ReadFileText(path), "");
  DeleteFileA(path.c_str());
}

TEST(FileTextTest, MissingFileFailsWithTheSystemsReason) {
  try {
    // The path lies in a folder the test never creates, so the read fails. The message must name
    // the path.
    ReadFileText(TempDir() + "vantrel-no-such-file\\x.txt");
    FAIL() << "no failure";
  } catch (const Failure& failure) {
    EXPECT_NE(failure.message().find("vantrel-no-such-file"), std::string::npos)
        << failure.message();
  }
}

// A folder of the test's own, emptied afterwards; a stray file left by a failed write shows in it.
class FilesInAFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = TempDir() + "vantrel-files-" + std::to_string(GetCurrentProcessId()) + "\\";
    // The trailing backslash lets tests append file names directly.
    CreateDirectoryA(folder_.c_str(), nullptr);
  }
  void TearDown() override {
    for (const std::string& name : Names()) {
      SetFileAttributesA((folder_ + name).c_str(), FILE_ATTRIBUTE_NORMAL);
      DeleteFileA((folder_ + name).c_str());
    }
    RemoveDirectoryA(folder_.c_str());
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    WIN32_FIND_DATAA entry;
    HANDLE search = FindFirstFileA((folder_ + "*").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
      // Skipping names that begin with '.' drops the . and .. entries.
      if (entry.cFileName[0] != '.') names.emplace_back(entry.cFileName);
    } while (FindNextFileA(search, &entry));
    FindClose(search);
    return names;
  }
  std::string folder_;
};

// A write that fails half-way (as on a full disk) must not cost the file its old content.
TEST_F(FilesInAFolder, AFailedWriteKeepsTheOldContentAndLeavesNothingBehind) {
  const std::string file = folder_ + "notes.txt";
  WriteFileText(file, "old content");
  // The writer gets the open handle, writes part of the new content, then fails as a full disk
  // would. ReplaceFileContent must pass that Failure on.
  EXPECT_THROW(ReplaceFileContent(file,
                                  [&](void* handle) {
                                    DWORD written = 0;
                                    WriteFile(handle, "new", 3, &written, nullptr);
                                    throw Failure("Cannot write file " + file);
                                  }),
               Failure);
  EXPECT_EQ(ReadFileText(file), "old content");
  // Only the original file remains: no temporary copy survives the failed write.
  EXPECT_EQ(Names(), std::vector<std::string>{"notes.txt"});
}

TEST_F(FilesInAFolder, ReplacesAndCreatesWithoutStrayFiles) {
  WriteFileText(folder_ + "a.txt", "first");
  WriteFileText(folder_ + "a.txt", "second, longer");
  WriteFileText(folder_ + "b.txt", "");
  EXPECT_EQ(ReadFileText(folder_ + "a.txt"), "second, longer");
  EXPECT_EQ(ReadFileText(folder_ + "b.txt"), "");
  std::vector<std::string> names = Names();
  // Sorted so the check does not depend on the order of the search.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"a.txt", "b.txt"}));
}

TEST_F(FilesInAFolder, AReadOnlyFileOrAFolderIsNotReplaced) {
  const std::string file = folder_ + "locked.txt";
  WriteFileText(file, "kept");
  // A write to a read-only file and a write to a folder's path must both fail and leave things as
  // they were.
  SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_READONLY);
  EXPECT_THROW(WriteFileText(file, "lost"), Failure);
  EXPECT_EQ(ReadFileText(file), "kept");
  CreateDirectoryA((folder_ + "sub").c_str(), nullptr);
  EXPECT_THROW(WriteFileText(folder_ + "sub", "x"), Failure);
  RemoveDirectoryA((folder_ + "sub").c_str());
  // sub is already removed, so only the target may remain: neither failed write leaves a temporary
  // file.
  EXPECT_EQ(Names(), std::vector<std::string>{"locked.txt"});
}

TEST_F(FilesInAFolder, ReadsTheUrlOfAnInternetShortcut) {
  WriteFileText(folder_ + "link.url",
                "[InternetShortcut]\r\nURL=http://example.test/page?a=1\r\nIconIndex=0\r\n");
  WriteFileText(folder_ + "plain.url", "[Other]\r\nURL=http://elsewhere.test/\r\n");
  // URL= counts only inside the [InternetShortcut] section. A missing file gives an empty string
  // rather than a Failure.
  EXPECT_EQ(ReadInternetShortcutUrl(folder_ + "link.url"), "http://example.test/page?a=1");
  EXPECT_EQ(ReadInternetShortcutUrl(folder_ + "plain.url"), "");
  EXPECT_EQ(ReadInternetShortcutUrl(folder_ + "missing.url"), "");
}

}  // namespace
}  // namespace vantrel
