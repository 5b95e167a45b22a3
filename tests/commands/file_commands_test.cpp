/*
 * Runs the file commands against real files in the test's folder and checks the bytes on disk with
 * the helpers, which are written independently of the commands. The tests cover byte-exact save,
 * load and append, UTF-8 conversion both with and without the host's wide texts, copying, and
 * creating and deleting files and folders. deletefolder's "ask" mode is checked by DialogPresser,
 * which presses the confirmation box from a second thread. Some tests change the current folder or
 * the temporary-folder variables, so relative paths resolve inside the test's folder.
 */
#include <windows.h>

#include "command_fixture.h"

namespace vantrel {
namespace {

class FileCommands : public CommandFixture {};

TEST_F(FileCommands, SaveAndLoadCarryBytesUnchanged) {
  // Covers empty text, both line endings, separators and quotes, bytes above 127, and an embedded
  // NUL, which the length-10 constructor keeps. Each must come back byte for byte.
  const std::string texts[] = {"",
                               "hello",
                               "line one\r\nline two\n",
                               "a,b;\"c\"",
                               "\x80\xA9\xE9\xFF ANSI",
                               std::string("nul\0inside", 10)};
  int n = 0;
  for (const std::string& text : texts) {
    const std::string file = Path("t" + std::to_string(n++) + ".txt");
    EXPECT_EQ(Run("savetofile", Var("f", file) + "," + Var("t", text)), "");
    EXPECT_EQ(ReadBytes(file), text);
    EXPECT_EQ(Run("loadfromfile", "f,result"), "");
    EXPECT_EQ(Get("result"), text);
  }
}

TEST_F(FileCommands, SaveReplacesAndLiteralArgumentsWork) {
  WriteBytes(Path("r.txt"), "a much longer old content");
  Var("dir", Dir());
  // dir&"r.txt" joins a variable and a quoted literal into one path. The shorter save must
  // truncate the file, leaving only "new".
  EXPECT_EQ(Run("savetofile", "dir&\"r.txt\",\"new\""), "");
  EXPECT_EQ(ReadBytes(Path("r.txt")), "new");
  EXPECT_EQ(Run("loadfromfile", "dir&\"r.txt\",\"out\""), "");
  EXPECT_EQ(Get("out"), "new");
}

TEST_F(FileCommands, OpenAndCreateFailuresNameTheFile) {
  struct Case {
    std::string command;
    std::string file;
    std::string message;
  };
  const Case cases[] = {
      {"loadfromfile", Path("missing.txt"), "Cannot open file " + Path("missing.txt")},
      {"appendtofile", Path("missing.txt"), "Cannot open file " + Path("missing.txt")},
      {"loadutf8", Path("missing.txt"), "Cannot open file " + Path("missing.txt")},
      {"savetofile", Path("no\\such\\folder\\x.txt"),
       "Cannot create file " + Path("no\\such\\folder\\x.txt")},
  };
  for (const Case& c : cases) {
    // Removing out lets Get return "<unset>", which shows that a failed load writes nothing.
    host_.variables.erase("out");
    // rfind at position 0 tests whether the command starts with "load". Loads take a result
    // variable and the others take a text literal.
    const bool loads = c.command.rfind("load", 0) == 0;
    const std::string report = Run(c.command, Var("f", c.file) + (loads ? ",out" : ",\"x\""));
    EXPECT_NE(
        report.find("VTP error: VTP has encountered the following error: " + c.message + "\r"),
        std::string::npos)
        << c.command << ": " << report;
    EXPECT_EQ(Get("out"), "<unset>") << c.command;
    // No failure creates the file, not even appendtofile on a missing file.
    EXPECT_FALSE(Exists(c.file)) << c.command;
  }
}

TEST_F(FileCommands, AppendAddsTextDirectly) {
  WriteBytes(Path("log.txt"), "first");
  Var("f", Path("log.txt"));
  EXPECT_EQ(Run("appendtofile", "f,\" second\""), "");
  EXPECT_EQ(Run("appendtofile", "f," + Var("t", "\r\nthird")), "");
  EXPECT_EQ(ReadBytes(Path("log.txt")), "first second\r\nthird");
}

TEST_F(FileCommands, SaveUtf8WritesTheWholeWideArgumentString) {
  struct Case {
    std::u16string wide;
    std::string bytes;
  };
  // A character beyond 16 bits is two UTF-16 units, and the expected six bytes encode each unit on
  // its own in three bytes.
  const Case cases[] = {
      {u"", ""},
      {u"plain,\"quoted\",more", "plain,\"quoted\",more"},
      {u"caf\u00e9 \u20ac \u65e5\u672c", "caf\xC3\xA9 \xE2\x82\xAC \xE6\x97\xA5\xE6\x9C\xAC"},
      {u"\U0001F600", "\xED\xA0\xBD\xED\xB8\x80"},
  };
  // The file name is set once and used by each later saveutf8.
  EXPECT_EQ(Run("saveutf8_filename", Var("f", Path("u.txt"))), "");
  for (const Case& c : cases) {
    host_.wideArgs = c.wide;
    // With wideArgs set, the host's wide argument string is written whole, commas and quotes
    // included, and the ANSI argument text is not used.
    EXPECT_EQ(Run("saveutf8", "ignored when the host keeps the wide text"), "");
    EXPECT_EQ(ReadBytes(Path("u.txt")), c.bytes);
  }
  // A host without the wide text: the ANSI argument string goes back to wide first.
  host_.wideArgs.reset();
  EXPECT_EQ(Run("saveutf8", "x,\xE9"), "");
  EXPECT_EQ(ReadBytes(Path("u.txt")), "x,\xC3\xA9");
}

TEST_F(FileCommands, SaveUtf8WithoutAFileNameFailsToCreate) {
  EXPECT_EQ(Run("saveutf8_filename", "\"\""), "");
  const std::string report = Run("saveutf8", "text");
  // With an empty name, the report shows a double space where the name would be.
  EXPECT_NE(report.find("Cannot create file  (No arguments given.)"), std::string::npos) << report;
}

TEST_F(FileCommands, LoadUtf8DecodesAndKeepsTheByteOrderMark) {
  WriteBytes(Path("in.txt"), "\xEF\xBB\xBFk\xC3\xA9y \xE6\x97\xA5");
  host_.keepsWide = true;
  // The wide value reaches wideVariables with the byte order mark kept as U+FEFF.
  EXPECT_EQ(Run("loadutf8", Var("f", Path("in.txt")) + ",w"), "");
  EXPECT_EQ(host_.wideVariables["w"], u"\uFEFFk\u00e9y \u65e5");
  host_.keepsWide = false;
  WriteBytes(Path("in.txt"), "k\xC3\xA9y");
  EXPECT_EQ(Run("loadutf8", "f,a"), "");
  EXPECT_EQ(Get("a"), "k\xE9y");  // through the ANSI code page of a host without wide results
}

TEST_F(FileCommands, DeleteFileIsSilent) {
  WriteBytes(Path("d.txt"), "x");
  EXPECT_EQ(Run("deletefile", Var("f", Path("d.txt"))), "");
  EXPECT_FALSE(Exists(Path("d.txt")));
  // Deleting the now missing file shows no report either.
  EXPECT_EQ(Run("deletefile", "f"), "");
}

TEST_F(FileCommands, CopyFileReplacesWithoutAsking) {
  WriteBytes(Path("src.txt"), "source bytes");
  WriteBytes(Path("dst.txt"), "old");
  Var("s", Path("src.txt"));
  EXPECT_EQ(Run("copyfile", "s," + Var("d", Path("dst.txt"))), "");
  EXPECT_EQ(ReadBytes(Path("dst.txt")), "source bytes");
  EXPECT_EQ(Run("copyfile", "s," + Var("d", Path("new.txt"))), "");
  EXPECT_EQ(ReadBytes(Path("new.txt")), "source bytes");
  // A missing source is silent and creates no destination.
  EXPECT_EQ(Run("copyfile", Var("m", Path("missing.txt")) + "," + Var("d", Path("m2.txt"))), "");
  EXPECT_FALSE(Exists(Path("m2.txt")));
}

TEST_F(FileCommands, CopyFolderCopiesTheTree) {
  MakeDir(Path("tree"));
  MakeDir(Path("tree\\inner"));
  WriteBytes(Path("tree\\a.txt"), "a");
  WriteBytes(Path("tree\\inner\\b.txt"), "bb");
  // Nested folders and their files are copied, and the destination folder is created.
  EXPECT_EQ(Run("copyfolder", Var("s", Path("tree")) + "," + Var("d", Path("copy"))), "");
  EXPECT_EQ(ReadBytes(Path("copy\\a.txt")), "a");
  EXPECT_EQ(ReadBytes(Path("copy\\inner\\b.txt")), "bb");
}

TEST_F(FileCommands, PrepFileCopiesIntoTheTemporaryFolder) {
  const std::string relative = "vantrel-prep-" + std::to_string(GetCurrentProcessId());
  MakeDir(Path(relative));
  MakeDir(Path(relative + "\\sub"));
  WriteBytes(Path(relative + "\\sub\\p.txt"), "prepared");
  // The relative name resolves against the current folder, which is set to the test's folder.
  SetCurrentDirectoryA(Dir().c_str());
  char temp[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, temp);
  const std::string target = std::string(temp) + relative + "\\sub\\p.txt";
  WriteBytes(Path("stale"), "");
  // prepfile copies the file to the same relative path under the temporary folder, creating the
  // sub folder there.
  EXPECT_EQ(Run("prepfile", Var("f", relative + "\\sub\\p.txt")), "");
  EXPECT_EQ(ReadBytes(target), "prepared");
  WriteBytes(Path(relative + "\\sub\\p.txt"), "newer");
  // After the source changes, a second prepfile replaces the copy.
  EXPECT_EQ(Run("prepfile", "f"), "");
  EXPECT_EQ(ReadBytes(target), "newer");
  // The copy lies outside the fixture's folder, so it is removed here, deepest level first.
  DeleteFileA(target.c_str());
  RemoveDirectoryA((std::string(temp) + relative + "\\sub").c_str());
  RemoveDirectoryA((std::string(temp) + relative).c_str());
}

TEST_F(FileCommands, MakeFolderCreatesEveryMissingLevel) {
  SetCurrentDirectoryA(Dir().c_str());
  // Absolute paths with several missing levels, a trailing backslash, and relative names resolved
  // in the current folder.
  const std::string folders[] = {Path("a\\b\\c"), Path("d\\e\\"), "ab", "x"};
  for (const std::string& folder : folders) {
    EXPECT_EQ(Run("makefolder", Var("f", folder)), "");
    EXPECT_TRUE(GetFileAttributesA(folder.c_str()) & FILE_ATTRIBUTE_DIRECTORY) << folder;
    EXPECT_TRUE(Exists(folder)) << folder;
  }
  EXPECT_EQ(Run("makefolder", Var("f", Path("a\\b\\c"))), "");  // already there
  // An empty name is reported as a failure.
  const std::string report = Run("makefolder", Var("f", ""));
  EXPECT_NE(report.find("following error: Unable to create directory\r"), std::string::npos)
      << report;
}

// Presses a button of the confirmation box from another thread, as a user would.
class DialogPresser {
 public:
  // The thread starts at once and waits for the box that the next command opens.
  explicit DialogPresser(int button) : button_(button) {
    thread_ = CreateThread(nullptr, 0, &DialogPresser::Main, this, 0, nullptr);
  }
  // Waiting in the destructor keeps the thread from writing into text after the object is gone.
  ~DialogPresser() { Wait(); }
  // The box's message text, once the box was pressed.
  std::string Wait() {
    if (thread_) {
      // Waits at most 15 s. The handle is closed and cleared, so a second Wait returns at once.
      WaitForSingleObject(thread_, 15000);
      CloseHandle(thread_);
      thread_ = nullptr;
    }
    return text;
  }

 private:
  std::string text;

  static DWORD WINAPI Main(LPVOID self) {
    auto* presser = static_cast<DialogPresser*>(self);
    // Polls up to 500 times at 20 ms, about 10 s, for a dialog-class window titled Confirm, and
    // returns 1 without pressing if none appears.
    for (int i = 0; i < 500; ++i) {
      HWND box = FindWindowA("#32770", "Confirm");
      if (box) {
        char buffer[1024] = {};
        GetDlgItemTextA(box, 0xFFFF, buffer, sizeof buffer);
        presser->text = buffer;
        // WM_COMMAND with the button id presses it as a click would. Posting does not wait for the
        // box's message loop.
        PostMessageA(box, WM_COMMAND, presser->button_, 0);
        return 0;
      }
      Sleep(20);
    }
    return 1;
  }
  int button_;
  HANDLE thread_;
};

TEST_F(FileCommands, DeleteFolderRemovesTheTreeByMode) {
  auto makeTree = [&] {
    MakeDir(Path("tree"));
    MakeDir(Path("tree\\.dot"));
    MakeDir(Path("tree\\inner"));
    WriteBytes(Path("tree\\inner\\ro.txt"), "r");
    SetFileAttributesA(Path("tree\\inner\\ro.txt").c_str(), FILE_ATTRIBUTE_READONLY);
    WriteBytes(Path("tree\\hidden.txt"), "h");
    SetFileAttributesA(Path("tree\\hidden.txt").c_str(),
                       FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
  };
  makeTree();
  Var("f", Path("tree"));
  // Only the exact lowercase words act. These modes, NOASK included, leave the tree in place.
  const std::string ignoredModes[] = {"Ask", "NOASK", "", "yes"};
  for (const std::string& mode : ignoredModes) {
    EXPECT_EQ(Run("deletefolder", "f," + Var("m", mode)), "");
    EXPECT_TRUE(Exists(Path("tree\\inner\\ro.txt"))) << mode;
  }
  {
    // Cancel keeps the tree. The scope ends this presser before the next one starts.
    DialogPresser cancel(IDCANCEL);
    EXPECT_EQ(Run("deletefolder", "f,\"ask\""), "");
  }
  EXPECT_TRUE(Exists(Path("tree\\inner\\ro.txt")));
  std::string shown;
  {
    DialogPresser ok(IDOK);
    EXPECT_EQ(Run("deletefolder", "f,\"ask\""), "");
    shown = ok.Wait();
  }
  EXPECT_EQ(shown, "This will delete the following directory and its contents. " + Path("tree") +
                       " Are you sure?");
  // The tree held a read-only file, a hidden system file and a dot folder, and all of them are
  // gone.
  EXPECT_FALSE(Exists(Path("tree")));
  makeTree();
  // A trailing backslash with noask deletes without showing a box.
  EXPECT_EQ(Run("deletefolder", Var("f", Path("tree\\")) + ",\"noask\""), "");
  EXPECT_FALSE(Exists(Path("tree")));
}

TEST_F(FileCommands, DeleteFolderKeepsWhatCannotGo) {
  MakeDir(Path("tree"));
  MakeDir(Path("tree\\busy"));
  WriteBytes(Path("tree\\busy\\open.txt"), "held");
  WriteBytes(Path("tree\\free.txt"), "gone");
  // Share mode 0 keeps the file locked. The delete carries on with the rest, reports nothing, and
  // leaves that file behind.
  HANDLE held = CreateFileA(Path("tree\\busy\\open.txt").c_str(), GENERIC_READ, 0, nullptr,
                            OPEN_EXISTING, 0, nullptr);
  EXPECT_EQ(Run("deletefolder", Var("f", Path("tree")) + ",\"noask\""), "");
  CloseHandle(held);
  EXPECT_TRUE(Exists(Path("tree\\busy\\open.txt")));
  EXPECT_FALSE(Exists(Path("tree\\free.txt")));
}

// Restores an environment variable when the test ends.
class SavedVariable {
 public:
  explicit SavedVariable(const char* name) : name_(name) {
    char value[4096] = {};
    // Records whether the variable existed, so the destructor removes one that was absent rather
    // than setting it empty.
    had_ = GetEnvironmentVariableA(name, value, sizeof value) != 0;
    value_ = value;
  }
  ~SavedVariable() { SetEnvironmentVariableA(name_, had_ ? value_.c_str() : nullptr); }

 private:
  const char* name_;
  bool had_;
  std::string value_;
};

TEST_F(FileCommands, TemporaryFolderBeyond255CharactersIsNotAvailable) {
  std::string longFolder = Dir();
  // Levels of 61 characters are added until the path reaches 300.
  while (longFolder.size() < 300) {
    longFolder += std::string(60, 't') + "\\";
    MakeDir(longFolder);
  }
  // TMP, TEMP and USERPROFILE are all pointed at the long folder, and each is restored when the
  // test ends.
  SavedVariable tmp("TMP");
  SavedVariable temp("TEMP");
  SavedVariable profile("USERPROFILE");
  SetEnvironmentVariableA("TMP", longFolder.c_str());
  SetEnvironmentVariableA("TEMP", longFolder.c_str());
  SetEnvironmentVariableA("USERPROFILE", longFolder.c_str());
  // The system either fails or reports a length beyond the 256-character buffer.
  char reported[256] = {};
  const DWORD length = GetTempPathA(sizeof reported, reported);
  ASSERT_TRUE(length == 0 || length >= sizeof reported) << reported;
  EXPECT_EQ(Run("tempdir", "r"), "");
  // tempdir gives an empty result instead of a truncated path.
  EXPECT_EQ(Get("r"), "");
  SetCurrentDirectoryA(Dir().c_str());
  WriteBytes(Path("source.txt"), "keep me");
  // Without the temporary folder the target would be the source itself, which the copy replaces.
  for (const char* command : {"prepfile", "loadswf"}) {
    EXPECT_EQ(Run(command, "\"source.txt\""), "") << command;
    EXPECT_EQ(ReadBytes(Path("source.txt")), "keep me") << command;
  }
}

}  // namespace
}  // namespace vantrel
