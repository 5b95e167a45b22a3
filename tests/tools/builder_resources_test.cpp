// Runs the real vantrel-build.exe from this program's folder and reads the projector it writes
// through the system's own resource look-up, as the projector itself will at start.
#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <string>

#include "core/settings/settings_record.h"

namespace vantrel {
namespace {

// Cuts the running test's path after the last backslash, keeping the separator, so the builder is
// looked up beside the test program.
std::string ThisFolder() {
  char path[MAX_PATH];
  const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string folder(path, length);
  return folder.substr(0, folder.find_last_of('\\') + 1);
}

// The process id in the name keeps concurrent runs apart. A failure of CreateDirectoryA, as when
// the folder already exists, is ignored.
std::string MakeScratchFolder() {
  char temp[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);
  const std::string folder =
      std::string(temp) + "vantrel-build-test-" + std::to_string(GetCurrentProcessId()) + "\\";
  CreateDirectoryA(folder.c_str(), nullptr);
  return folder;
}

void WriteFile(const std::string& path, const std::string& data) {
  // Binary mode keeps "\r\n" as written, so the embedded resource compares equal to the text in
  // the cases table.
  std::ofstream(path, std::ios::binary) << data;
}

// Returns the builder's exit code, or 0xFFFFFFFF if it could not start. If the 60-second wait
// times out, GetExitCodeProcess reports STILL_ACTIVE, which fails any comparison with 0 or 2.
DWORD RunBuilder(const std::string& arguments) {
  std::string command = "\"";
  command += ThisFolder() + "vantrel-build.exe\" " + arguments;
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  // CreateProcessA may write into its command-line buffer, hence the non-const command.data().
  if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process)) {
    return 0xFFFFFFFF;
  }
  WaitForSingleObject(process.hProcess, 60000);
  DWORD code = 0xFFFFFFFE;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return code;
}

// The resource's bytes, or "(missing)".
std::string ResourceOf(HMODULE module, LPCSTR type, LPCSTR name) {
  // FindResourceA takes the name before the type, the reverse of this function's parameters.
  HRSRC found = FindResourceA(module, name, type);
  if (found == nullptr) return "(missing)";
  const auto* data = static_cast<const char*>(LockResource(LoadResource(module, found)));
  // The bytes are copied out while the module is still loaded; TearDown frees it afterwards.
  return std::string(data, SizeofResource(module, found));
}

class BuiltProjector : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = MakeScratchFolder();
    WriteFile(folder_ + "movie.swf", kMovie);
    WriteFile(folder_ + "notes.txt", "line one\r\nline two\r\n");
    WriteFile(folder_ + "control.ocx", "MZ stand-in for the player control");
  }
  void TearDown() override {
    // The module is freed first: while app.exe is mapped, DeleteFileA on it would fail.
    if (module_ != nullptr) FreeLibrary(module_);
    for (const char* name : {"movie.swf", "notes.txt", "control.ocx", "app.exe"}) {
      DeleteFileA((folder_ + name).c_str());
    }
    RemoveDirectoryA(folder_.c_str());
  }

  // One frame (ShowFrame, End): the builder takes only a movie with a complete frame.
  static constexpr char kMovieBytes[] =
      "FWS\x06\x16\0\0\0\x50\0\x02\x80\0\x01\0\x0c\x01\0\x40\0\0\0";
  // sizeof - 1 drops the literal's terminating null. The embedded zero bytes stay because the
  // length is given explicitly.
  const std::string kMovie{kMovieBytes, sizeof kMovieBytes - 1};

  std::string folder_;
  HMODULE module_ = nullptr;
};

TEST_F(BuiltProjector, SystemLookUpFindsEveryResource) {
  ASSERT_EQ(
      RunBuilder("--movie \"" + folder_ + "movie.swf\" --out \"" + folder_ + "app.exe\" --ocx \"" +
                 folder_ + "control.ocx\" --embed \"notes=" + folder_ + "notes.txt\""),
      0u);
  // LOAD_LIBRARY_AS_DATAFILE maps the file for resource look-up without running any of its code.
  module_ = LoadLibraryExA((folder_ + "app.exe").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(module_, nullptr) << "the projector is no loadable PE file";

  struct Case {
    LPCSTR type;
    LPCSTR name;
    std::string data;
  };
  // The numbered type RT_RCDATA and the string type "RT_RCDATA" are different types to the
  // look-up. The table checks each resource under one type and its absence under the other.
  const Case cases[] = {
      {RT_RCDATA, "FLASHRES", kMovie},
      {RT_RCDATA, "INIRES", SettingsRecord::Example().Text()},
      {RT_RCDATA, "OCXRES", "MZ stand-in for the player control"},
      {"RT_RCDATA", "NOTES", "line one\r\nline two\r\n"},
      {"RT_RCDATA", "notes", "line one\r\nline two\r\n"},  // names are found in any case
      {RT_RCDATA, "NOTES", "(missing)"},  // embedded files are not of the numbered type
      {"RT_RCDATA", "FLASHRES", "(missing)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ResourceOf(module_, c.type, c.name), c.data)
        << (IS_INTRESOURCE(c.type) ? "RT_RCDATA (10)" : "type \"RT_RCDATA\"") << ", " << c.name;
  }
}

TEST_F(BuiltProjector, BadInputLeavesNoFile) {
  WriteFile(folder_ + "bad.ini", "[projector]\nborder = round\n");
  // Exit code 2 marks rejected settings, and the next check confirms no app.exe was left behind.
  EXPECT_EQ(RunBuilder("--movie \"" + folder_ + "movie.swf\" --out \"" + folder_ +
                       "app.exe\" --settings \"" + folder_ + "bad.ini\""),
            2u);
  EXPECT_EQ(GetFileAttributesA((folder_ + "app.exe").c_str()), INVALID_FILE_ATTRIBUTES);
  DeleteFileA((folder_ + "bad.ini").c_str());
}

}  // namespace
}  // namespace vantrel
