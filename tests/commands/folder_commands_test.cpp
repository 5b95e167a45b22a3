/*
 * Exercises the folder commands through CommandFixture: file and folder lists, recursive file
 * search, the temporary, current and program folders, and short and long path names. Each test
 * lays out files and folders under the fixture's folder with WriteBytes and MakeDir. It stores
 * arguments with Var, which also returns the variable's name for use in the argument text, and
 * runs a command with Run, whose empty report means no error. Results are read back with Get.
 * PlainItems and Split turn the two list forms, CR LF ended items or delimiter-joined items, into
 * vectors, and Sorted makes comparisons independent of enumeration order.
 */
#include <windows.h>

#include <algorithm>
#include <vector>

#include "command_fixture.h"

namespace vantrel {
namespace {

class FolderCommands : public CommandFixture {};

// The items of a plain list, checking that every one ends with CR LF.
std::vector<std::string> PlainItems(const std::string& list) {
  std::vector<std::string> items;
  std::size_t start = 0;
  // Each CR LF found ends one item and start jumps two bytes past it, so "a\r\nb\r\n" gives a and
  // b with start at 6, the size; an empty list gives no items and passes the check below.
  for (std::size_t end; (end = list.find("\r\n", start)) != std::string::npos; start = end + 2) {
    items.push_back(list.substr(start, end - start));
  }
  // Text after the last CR LF, as in "a\r\nb", leaves start short of the size, fails here and is
  // not returned as an item.
  EXPECT_EQ(start, list.size()) << "the last item must end with CR LF: " << list;
  return items;
}

// Takes its argument by value, so the caller's vector keeps its enumeration order.
std::vector<std::string> Sorted(std::vector<std::string> items) {
  std::sort(items.begin(), items.end());
  return items;
}

std::vector<std::string> Split(const std::string& list, char delimiter) {
  std::vector<std::string> items;
  // An empty list means no items, not one empty item; otherwise "a||b" gives a, an empty item and
  // b.
  if (list.empty()) return items;
  std::size_t start = 0;
  for (std::size_t end; (end = list.find(delimiter, start)) != std::string::npos; start = end + 1) {
    items.push_back(list.substr(start, end - start));
  }
  // The piece after the last delimiter is always added, so a trailing delimiter would show up as
  // an empty last item.
  items.push_back(list.substr(start));
  return items;
}

TEST_F(FolderCommands, FileListsIncludeHiddenAndSystemFilesButNoFolders) {
  WriteBytes(Path("a.txt"), "");
  WriteBytes(Path("b.txt"), "");
  WriteBytes(Path("c.doc"), "");
  WriteBytes(Path("h.txt"), "");
  // Hidden and system read-only files must still be listed, whereas the folder folder.txt matches
  // the pattern but must not be.
  SetFileAttributesA(Path("h.txt").c_str(), FILE_ATTRIBUTE_HIDDEN);
  WriteBytes(Path("s.txt"), "");
  SetFileAttributesA(Path("s.txt").c_str(), FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_READONLY);
  MakeDir(Path("folder.txt"));
  MakeDir(Path("empty"));
  const std::vector<std::string> expected = {"a.txt", "b.txt", "h.txt", "s.txt"};
  struct Case {
    std::string folder;
  };
  // Runs once with Dir() as is, ending in a separator, and once with that last character cut, so
  // both spellings of the folder must work.
  for (const std::string& folder : {Dir(), Dir().substr(0, Dir().size() - 1)}) {
    EXPECT_EQ(Run("getfilelist", Var("d", folder) + ",\"*.txt\",r"), "");
    EXPECT_EQ(Sorted(PlainItems(Get("r"))), expected) << folder;
    // Reuses the variable d that Var set in the command before.
    EXPECT_EQ(Run("getfilelist_del", "d,\"*.txt\",r,\"|\""), "");
    EXPECT_EQ(Sorted(Split(Get("r"), '|')), expected) << folder;
    // Searching from the last character finds a delimiter only there, so the joined list must not
    // end with one.
    EXPECT_EQ(Get("r").find('|', Get("r").size() - 1), std::string::npos);
  }
  // An empty folder gives an empty string in both forms, not a lone CR LF.
  EXPECT_EQ(Run("getfilelist", Var("d", Path("empty")) + ",\"*.*\",r"), "");
  EXPECT_EQ(Get("r"), "");
  EXPECT_EQ(Run("getfilelist_del", "d,\"*.*\",r,\"|\""), "");
  EXPECT_EQ(Get("r"), "");
}

TEST_F(FolderCommands, FileListOfTwoFilesIsExact) {
  WriteBytes(Path("a.txt"), "");
  WriteBytes(Path("b.txt"), "");
  EXPECT_EQ(Run("getfilelist", Var("d", Dir()) + ",\"*.txt\",r"), "");
  const std::string plain = Get("r");
  // With exactly two files the plain form is the two names, each followed by CR LF, in either
  // order.
  EXPECT_TRUE(plain == "a.txt\r\nb.txt\r\n" || plain == "b.txt\r\na.txt\r\n") << plain;
  EXPECT_EQ(Run("getfilelist_del", "d,\"*.txt\",r,\"|\""), "");
  EXPECT_TRUE(Get("r") == "a.txt|b.txt" || Get("r") == "b.txt|a.txt") << Get("r");
}

TEST_F(FolderCommands, FolderListsLeaveOutHiddenSystemAndDotFolders) {
  // .dot, hid and sys must be left out of the lists, as must the plain file named file.
  for (const char* name : {"one", "two", ".dot", "hid", "sys"}) MakeDir(Path(name));
  SetFileAttributesA(Path("hid").c_str(), FILE_ATTRIBUTE_HIDDEN);
  SetFileAttributesA(Path("sys").c_str(), FILE_ATTRIBUTE_SYSTEM);
  WriteBytes(Path("file"), "");
  const std::vector<std::string> expected = {"one", "two"};
  EXPECT_EQ(Run("getfolderlist", Var("d", Dir()) + ",r"), "");
  EXPECT_EQ(Sorted(PlainItems(Get("r"))), expected);
  // Path("") names the fixture folder itself, and here the separator comes from a variable instead
  // of a quoted literal.
  EXPECT_EQ(Run("getfolderlist_del", Var("d", Path("")) + ",r," + Var("sep", ",")), "");
  EXPECT_EQ(Sorted(Split(Get("r"), ',')), expected);
  // A folder without subfolders gives an empty result.
  EXPECT_EQ(Run("getfolderlist", Var("d", Path("one")) + ",r"), "");
  EXPECT_EQ(Get("r"), "");
  // No folder given: the current folder.
  SetCurrentDirectoryA(Dir().c_str());
  EXPECT_EQ(Run("getfolderlist", Var("d", "") + ",r"), "");
  EXPECT_EQ(Sorted(PlainItems(Get("r"))), expected);
  EXPECT_EQ(Run("getfolderlist_del", "d,r,\";\""), "");
  EXPECT_EQ(Sorted(Split(Get("r"), ';')), expected);
}

TEST_F(FolderCommands, FindFileListsAFoldersMatchesBeforeItsSubfolders) {
  MakeDir(Path("data"));
  MakeDir(Path("data\\sub"));
  MakeDir(Path("data\\sub\\deeper"));
  MakeDir(Path("data\\x.txt"));  // a folder that matches is listed too
  WriteBytes(Path("data\\sub\\b.txt"), "");
  WriteBytes(Path("data\\sub\\deeper\\c.txt"), "");
  WriteBytes(Path("data\\a.dat"), "");
  WriteBytes(Path("data\\sub\\hidden.txt"), "");
  SetFileAttributesA(Path("data\\sub\\hidden.txt").c_str(), FILE_ATTRIBUTE_HIDDEN);
  // Matches come back joined by ';' as full paths: the named folder's matches first, then each
  // subfolder's, deeper levels later; the hidden file is included and a.dat is not.
  EXPECT_EQ(Run("findfile", Var("p", Path("data\\*.txt")) + ",r"), "");
  const std::vector<std::string> found = Split(Get("r"), ';');
  ASSERT_EQ(found.size(), 4u) << Get("r");
  EXPECT_EQ(found[0], Path("data\\x.txt"));
  // Matches within one folder may come in either order, so the two from sub are compared sorted.
  EXPECT_EQ(Sorted({found[1], found[2]}),
            Sorted({Path("data\\sub\\b.txt"), Path("data\\sub\\hidden.txt")}));
  EXPECT_EQ(found[3], Path("data\\sub\\deeper\\c.txt"));
  EXPECT_EQ(Run("findfile", Var("p", Path("data\\*.none")) + ",r"), "");
  EXPECT_EQ(Get("r"), "");
  // Without a folder part the search starts in the current folder.
  SetCurrentDirectoryA(Path("data").c_str());
  // With a relative pattern the paths found are relative to the current folder as well.
  EXPECT_EQ(Run("findfile", Var("p", "c.txt") + ",r"), "");
  EXPECT_EQ(Get("r"), "sub\\deeper\\c.txt");
}

TEST_F(FolderCommands, TemporaryAndCurrentFolders) {
  char temp[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, temp);
  EXPECT_EQ(Run("tempdir", "r"), "");
  // tempdir returns exactly what GetTempPathA does, trailing backslash included.
  EXPECT_EQ(Get("r"), temp);
  EXPECT_EQ(Get("r").back(), '\\');
  // changedir gets the folder without its trailing separator, and getcurrentdir and appdir both
  // report it in that form.
  const std::string folder = Dir().substr(0, Dir().size() - 1);
  EXPECT_EQ(Run("changedir", Var("f", folder)), "");
  for (const char* command : {"getcurrentdir", "appdir"}) {
    EXPECT_EQ(Run(command, "r"), "");
    EXPECT_EQ(Get("r"), folder) << command;
  }
  EXPECT_EQ(Run("changedir", "\"C:\\\""), "");
  // A result variable name given in quotes works as well.
  EXPECT_EQ(Run("appdir", "\"r\""), "");
  EXPECT_EQ(Get("r"), "C:\\");
  // A folder that does not exist gives an I/O error report and leaves the current folder at C:\,
  // as the getcurrentdir after it shows.
  const std::string report = Run("changedir", Var("f", Path("missing")));
  EXPECT_NE(report.find("following error: I/O error 2: cannot change to " + Path("missing")),
            std::string::npos)
      << report;
  EXPECT_EQ(Run("getcurrentdir", "r"), "");
  EXPECT_EQ(Get("r"), "C:\\");
}

TEST_F(FolderCommands, ShortAndLongPathNames) {
  MakeDir(Path("Long Folder Name"));
  const std::string longPath = Path("Long Folder Name\\file with long name.text");
  WriteBytes(longPath, "x");
  char expectedShort[MAX_PATH] = {};
  // The expected short form comes from the system itself; the test stops if it cannot be obtained.
  ASSERT_NE(GetShortPathNameA(longPath.c_str(), expectedShort, MAX_PATH), 0u);
  EXPECT_EQ(Run("shortpathname", Var("p", longPath) + ",r"), "");
  const std::string shortPath = Get("r");
  EXPECT_EQ(shortPath, expectedShort);
  EXPECT_NE(shortPath.find('~'), std::string::npos) << shortPath;
  EXPECT_EQ(Run("longpathname", Var("p", shortPath) + ",r"), "");
  EXPECT_EQ(Get("r"), longPath);
  for (const char* command : {"shortpathname", "longpathname"}) {
    // A path that does not exist comes back unchanged from both commands, with no error report.
    EXPECT_EQ(Run(command, Var("p", Path("no such\\thing.txt")) + ",r"), "");
    EXPECT_EQ(Get("r"), Path("no such\\thing.txt")) << command;
  }
}

}  // namespace
}  // namespace vantrel
