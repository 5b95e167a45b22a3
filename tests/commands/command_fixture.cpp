#include "command_fixture.h"

#include <fstream>
#include <sstream>

#include "commands/data/database_commands.h"
#include "commands/local/environment_commands.h"
#include "commands/local/file_commands.h"
#include "commands/local/file_info_commands.h"
#include "commands/local/folder_commands.h"
#include "commands/local/registry_commands.h"
#include "commands/window/window_commands.h"
#include "core/bridge/command_table.h"

namespace vantrel {
namespace {

const CommandTable& LocalCommands() {
  // A function-local static is built once, on first use, and is shared by every test.
  static const CommandTable table = [] {
    CommandTable built;
    RegisterFileCommands(built);
    RegisterFileInfoCommands(built);
    RegisterFolderCommands(built);
    RegisterRegistryCommands(built);
    RegisterEnvironmentCommands(built);
    RegisterDatabaseCommands(built);
    // loadswf copies into the temporary folder as prepfile does.
    RegisterMovieCommands(built);
    return built;
  }();
  return table;
}

// Test-side removal through the shell, independent of the command under test.
void RemoveTree(const std::string& folder) {
  std::string path = folder;
  // The trailing backslash is dropped so that both the search pattern and RemoveDirectoryA name
  // the folder itself.
  if (!path.empty() && path.back() == '\\') path.pop_back();
  // Read-only entries would stop the shell's deletion.
  WIN32_FIND_DATAA entry;
  HANDLE search = FindFirstFileA((path + "\\*").c_str(), &entry);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const std::string name = entry.cFileName;
      if (name == "." || name == "..") continue;
      const std::string child = path + "\\" + name;
      if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        // Recursing first empties each subfolder so RemoveDirectoryA can delete it.
        RemoveTree(child);
      } else {
        SetFileAttributesA(child.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(child.c_str());
      }
    } while (FindNextFileA(search, &entry));
    FindClose(search);
  }
  SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  RemoveDirectoryA(path.c_str());
}

}  // namespace

void CommandFixture::SetUp() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "-" + info->name();
  for (char& c : name) {
    // Parameterized test names contain '/', which would otherwise add a folder level; for example,
    // "Suite/0-Case" becomes "Suite-0-Case".
    if (c == '/') c = '-';
  }
  char temp[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, temp);
  // Example: a temp path "C:\Temp\" with process 1234 and test "Files-Copy" gives
  // "C:\Temp\vantrel-cmd-1234-Files-Copy\".
  folder_ = std::string(temp) + "vantrel-cmd-" + std::to_string(GetCurrentProcessId()) + "-" +
            name + "\\";
  // Clears leftovers from an earlier run with the same name, so that CreateDirectoryA can succeed.
  RemoveTree(folder_);
  ASSERT_TRUE(CreateDirectoryA(folder_.c_str(), nullptr)) << folder_;
  char current[MAX_PATH] = {};
  GetCurrentDirectoryA(MAX_PATH, current);
  previousCurrent_ = current;
}

void CommandFixture::TearDown() {
  // The original directory is restored before removal, because a process cannot delete the folder
  // it is currently in.
  SetCurrentDirectoryA(previousCurrent_.c_str());
  RemoveTree(folder_);
}

std::string CommandFixture::Run(const std::string& command, const std::string& args) {
  const std::size_t before = host_.reports.size();
  Dispatch(LocalCommands(), host_, state_, "vantrel." + command, args);
  // Returns an empty string when the command added no report, judged by the report count before
  // and after.
  return host_.reports.size() > before ? host_.reports.back() : std::string();
}

std::string CommandFixture::Var(const std::string& name, const std::string& value) {
  host_.variables[name] = value;
  // Returns the name, so a call can be used inline as a command argument.
  return name;
}

std::string CommandFixture::Get(const std::string& name) {
  const auto it = host_.variables.find(name);
  // "<unset>" tells an absent variable apart from one set to an empty string.
  return it == host_.variables.end() ? "<unset>" : it->second;
}

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

bool Exists(const std::string& path) {
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

void MakeDir(const std::string& path) {
  CreateDirectoryA(path.c_str(), nullptr);
}

void SetLocalWriteTime(const std::string& path, WORD year, WORD month, WORD day) {
  SYSTEMTIME local{};
  local.wYear = year;
  local.wMonth = month;
  local.wDay = day;
  // Noon keeps the date unchanged when converting to UTC for zone offsets under 12 hours.
  local.wHour = 12;
  FILETIME localTime, utc;
  SystemTimeToFileTime(&local, &localTime);
  LocalFileTimeToFileTime(&localTime, &utc);
  HANDLE file = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr,
                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  // Only the last-write time is set; null pointers leave the creation and access times unchanged.
  SetFileTime(file, nullptr, nullptr, &utc);
  CloseHandle(file);
}

}  // namespace vantrel
