/*
 * Checks the file-information commands on files built in the test's folder: existence, sizes,
 * dates, attributes and free disk space. The expected values come from the same system calls or
 * locale settings the commands face, so results do not depend on the machine's locale or drive
 * sizes. ArchiveAlwaysSet probes once whether the file system forces the archive bit, and the
 * attribute tests relax only that bit when it does.
 */
#include <windows.h>

#include "command_fixture.h"

namespace vantrel {
namespace {

class FileInfoCommands : public CommandFixture {};

TEST_F(FileInfoCommands, ExistenceOfFilesFoldersAndPatterns) {
  WriteBytes(Path("a.txt"), "a");
  WriteBytes(Path("h.txt"), "h");
  SetFileAttributesA(Path("h.txt").c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
  MakeDir(Path("sub"));
  struct Case {
    std::string path;
    const char* file;
    const char* folder;
  };
  // fileexists is true for files (hidden ones too), for folders and for wildcard matches.
  // folderexists is true only for the real folder, and an empty path is false for both.
  const Case cases[] = {
      {Path("a.txt"), "true", "false"},    {Path("h.txt"), "true", "false"},
      {Path("sub"), "true", "true"},       {Path("*.txt"), "true", "false"},
      {Path("a.t?t"), "true", "false"},    {Path("*.doc"), "false", "false"},
      {Path("missing"), "false", "false"}, {"", "false", "false"},
  };
  for (const Case& c : cases) {
    Var("p", c.path);
    EXPECT_EQ(Run("fileexists", "p,r"), "");
    EXPECT_EQ(Get("r"), c.file) << c.path;
    EXPECT_EQ(Run("folderexists", "p,r"), "");
    EXPECT_EQ(Get("r"), c.folder) << c.path;
  }
}

TEST_F(FileInfoCommands, FileSizeOfTheFirstMatchIn64Bits) {
  WriteBytes(Path("k.bin"), std::string(1234, 'k'));
  // Moving the end pointer and calling SetEndOfFile create the file without writing its bytes.
  HANDLE big =
      CreateFileA(Path("big.bin").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  LARGE_INTEGER end;
  end.QuadPart = 5368709121LL;  // 5 GiB + 1: beyond 32 bits, sparse on the host
  SetFilePointerEx(big, end, nullptr, FILE_BEGIN);
  SetEndOfFile(big);
  CloseHandle(big);
  struct Case {
    std::string path;
    const char* size;
  };
  // A pattern reports the size of its first match, and a missing file reports 0.
  const Case cases[] = {
      {Path("k.bin"), "1234"},
      {Path("k.b?n"), "1234"},
      {Path("big.bin"), "5368709121"},
      {Path("missing.bin"), "0"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Run("getfilesize", Var("p", c.path) + ",r"), "");
    EXPECT_EQ(Get("r"), c.size) << c.path;
  }
}

TEST_F(FileInfoCommands, FolderSizeSumsTheWholeTree) {
  MakeDir(Path("t"));
  MakeDir(Path("t\\in"));
  MakeDir(Path("t\\in\\deep"));
  MakeDir(Path("t\\.dot"));
  WriteBytes(Path("t\\a"), std::string(100, 'a'));
  WriteBytes(Path("t\\in\\b"), std::string(20, 'b'));
  WriteBytes(Path("t\\in\\deep\\c"), std::string(3, 'c'));
  WriteBytes(Path("t\\.dot\\d"), std::string(4000, 'd'));
  WriteBytes(Path("t\\h"), std::string(5, 'h'));
  SetFileAttributesA(Path("t\\h").c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY);
  MakeDir(Path("empty"));
  struct Case {
    std::string folder;
    const char* size;
  };
  // 100 + 20 + 3 + 4000 + 5 = 4128, so the dot folder and the hidden read-only file count. t\in
  // gives 20 + 3 = 23, and a missing path or a plain file gives -1.
  const Case cases[] = {
      {Path("t"), "4128"},  {Path("t\\"), "4128"},   {Path("t\\in"), "23"},
      {Path("empty"), "0"}, {Path("missing"), "-1"}, {Path("t\\a"), "-1"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Run("getfoldersize", Var("p", c.folder) + ",r"), "");
    EXPECT_EQ(Get("r"), c.size) << c.folder;
  }
}

// Formats the date with the user locale's short date, so the expected text matches the command
// whatever the locale is.
std::string ShortDate(WORD year, WORD month, WORD day) {
  SYSTEMTIME date{};
  date.wYear = year;
  date.wMonth = month;
  date.wDay = day;
  char text[64] = {};
  GetDateFormatA(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &date, nullptr, text, sizeof text);
  return text;
}

TEST_F(FileInfoCommands, FileDateInTheShortDateFormat) {
  struct Case {
    WORD year, month, day;
    std::string expected;
  };
  // Dates from 1980 through 2107 are shown. 1979 and 2108 fall outside that range and report "File
  // not found".
  const Case cases[] = {
      {2024, 6, 15, ShortDate(2024, 6, 15)},
      {1980, 1, 2, ShortDate(1980, 1, 2)},
      {2043, 12, 30, ShortDate(2043, 12, 30)},
      {2044, 1, 2, ShortDate(2044, 1, 2)},  // the packed form turns negative here
      {2107, 12, 30, ShortDate(2107, 12, 30)},
      {1979, 6, 1, "File not found"},
      {2108, 6, 1, "File not found"},
  };
  for (const Case& c : cases) {
    WriteBytes(Path("d.txt"), "d");
    SetLocalWriteTime(Path("d.txt"), c.year, c.month, c.day);
    EXPECT_EQ(Run("getfiledate", Var("p", Path("d.txt")) + ",r"), "");
    EXPECT_EQ(Get("r"), c.expected) << c.year;
  }
  // Guards against an empty format result making the comparisons above pass for nothing.
  EXPECT_NE(ShortDate(2024, 6, 15).find("2024"), std::string::npos);
  MakeDir(Path("folder"));
  // A folder and a missing path are not files.
  const std::string notFiles[] = {Path("folder"), Path("missing.txt")};
  for (const std::string& path : notFiles) {
    EXPECT_EQ(Run("getfiledate", Var("p", path) + ",r"), "");
    EXPECT_EQ(Get("r"), "File not found") << path;
  }
}

// Some file systems (Wine's on Unix among them) mark every file for archiving whatever is set.
bool ArchiveAlwaysSet(const std::string& file) {
  WriteBytes(file, "probe");
  SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_NORMAL);
  // If the file is still archived after being set to NORMAL, the file system forces that bit.
  const bool always = GetFileAttributesA(file.c_str()) & FILE_ATTRIBUTE_ARCHIVE;
  DeleteFileA(file.c_str());
  return always;
}

// The expected text of each flag for a file given these attributes.
struct AttributeCase {
  DWORD attributes;
  const char* archive;
  const char* hidden;
  const char* readOnly;
  const char* system;
};

TEST_F(FileInfoCommands, GetFileAttribsReportsFourBits) {
  const AttributeCase cases[] = {
      {FILE_ATTRIBUTE_ARCHIVE, "true", "false", "false", "false"},
      {FILE_ATTRIBUTE_HIDDEN, "false", "true", "false", "false"},
      {FILE_ATTRIBUTE_READONLY, "false", "false", "true", "false"},
      {FILE_ATTRIBUTE_SYSTEM, "false", "false", "false", "true"},
      {FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_READONLY, "false", "true",
       "true", "true"},
  };
  const bool archiveAlways = ArchiveAlwaysSet(Path("probe"));
  for (const AttributeCase& c : cases) {
    WriteBytes(Path("f.txt"), "f");
    SetFileAttributesA(Path("f.txt").c_str(), c.attributes);
    // The four results go to a, h, r and s in that order.
    EXPECT_EQ(Run("getfileattribs", Var("p", Path("f.txt")) + ",a,h,r,s"), "");
    // Where the archive bit is forced, it reads true whatever was set.
    EXPECT_EQ(Get("a"), archiveAlways ? "true" : c.archive) << c.attributes;
    EXPECT_EQ(Get("h"), c.hidden) << c.attributes;
    EXPECT_EQ(Get("r"), c.readOnly) << c.attributes;
    EXPECT_EQ(Get("s"), c.system) << c.attributes;
    // The attributes are cleared first, since a read-only file cannot be deleted.
    SetFileAttributesA(Path("f.txt").c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileA(Path("f.txt").c_str());
  }
  // A path whose attributes cannot be read has none of them.
  EXPECT_EQ(Run("getfileattribs", Var("p", Path("missing")) + ",a,h,r,s"), "");
  for (const char* name : {"a", "h", "r", "s"}) EXPECT_EQ(Get(name), "false") << name;
}

TEST_F(FileInfoCommands, SetFileAttribsSetsExactlyOrClearsOne) {
  struct Case {
    DWORD before;
    std::string code;
    DWORD after;
  };
  constexpr DWORD kR = FILE_ATTRIBUTE_READONLY, kH = FILE_ATTRIBUTE_HIDDEN,
                  kS = FILE_ATTRIBUTE_SYSTEM, kA = FILE_ATTRIBUTE_ARCHIVE;
  // A '+' with a capital letter sets exactly that attribute and drops the others (R with +H gives
  // H). A '-' clears only that one (H|R with -R gives H). Lowercase, a missing sign, extra letters
  // or empty text change nothing.
  const Case cases[] = {
      {kR, "+H", kH},      {kH | kR, "-R", kH}, {kA, "+R", kR},      {kH | kS, "+A", kA},
      {kA | kS, "-S", kA}, {kA, "+S", kS},      {kA | kH, "-A", kH}, {kA, "+h", kA},
      {kA, "H", kA},       {kA, "+HX", kA},     {kA, "", kA},
  };
  // The archive bit is left out of the comparison where the file system forces it.
  const DWORD compared = ArchiveAlwaysSet(Path("probe")) ? kR | kH | kS : kR | kH | kS | kA;
  for (const Case& c : cases) {
    WriteBytes(Path("f.txt"), "f");
    SetFileAttributesA(Path("f.txt").c_str(), c.before);
    EXPECT_EQ(Run("setfileattribs", Var("p", Path("f.txt")) + "," + Var("c", c.code)), "");
    EXPECT_EQ(GetFileAttributesA(Path("f.txt").c_str()) & compared, c.after & compared)
        << c.before << " " << c.code;
    SetFileAttributesA(Path("f.txt").c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileA(Path("f.txt").c_str());
  }
  // A missing path is silent and is not created.
  EXPECT_EQ(Run("setfileattribs", Var("p", Path("missing")) + ",\"-R\""), "");
  EXPECT_FALSE(Exists(Path("missing")));
}

// Free space available to the caller, in whole mebibytes, or 0 when the drive cannot be queried. A
// null root means the current drive.
long long FreeMebibytes(const char* root) {
  ULARGE_INTEGER available{};
  if (!GetDiskFreeSpaceExA(root, &available, nullptr, nullptr)) return 0;
  return static_cast<long long>(available.QuadPart / 1048576);
}

// Other programs write to the same disk meanwhile: a few mebibytes either way are the same drive.
constexpr long long kDrift = 64;

TEST_F(FileInfoCommands, FreeSpaceByDriveNumber) {
  // The current drive is set to C:, so the null root stands for C:.
  SetCurrentDirectoryA("C:\\");
  struct Case {
    std::string drive;
    long long expected;
  };
  // Drive numbers count from A = 1, so 3 is C:, 24 is X: and 26 is Z:. 0 and non-numbers mean the
  // current drive, and 259 gives C:'s figure, as 259 − 256 = 3.
  const Case cases[] = {
      {"3", FreeMebibytes("C:\\")},    {"0", FreeMebibytes(nullptr)},
      {"abc", FreeMebibytes(nullptr)}, {"259", FreeMebibytes("C:\\")},
      {"26", FreeMebibytes("Z:\\")},   {"24", FreeMebibytes("X:\\")},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Run("getfreespace", Var("d", c.drive) + ",r"), "");
    const long long reported = std::stoll(Get("r"));
    EXPECT_LE(reported, c.expected + kDrift) << c.drive;
    EXPECT_GE(reported, c.expected - kDrift) << c.drive;
    // A drive that does not exist must report exactly 0, not just a value within the drift of it.
    if (c.expected == 0) EXPECT_EQ(Get("r"), "0") << c.drive;
  }
  // C: must have more than the drift free; otherwise zero and drift-sized readings could not be
  // told apart.
  EXPECT_GT(FreeMebibytes("C:\\"), kDrift);
  EXPECT_EQ(FreeMebibytes("X:\\"), 0) << "drive X: must not exist in the test prefix";
}

}  // namespace
}  // namespace vantrel
