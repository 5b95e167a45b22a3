// Whole-file commands on a 200 MB file and tree walks over 10,000 files, through the real
// commands and the dispatcher, against the real file system. Prints figures; never fails on time.
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "../tests/core/bridge/memory_host.h"
#include "platform/files.h"
#include "commands/local/file_commands.h"
#include "commands/local/file_info_commands.h"
#include "platform/folders.h"
#include "commands/local/folder_commands.h"
#include "core/bridge/dispatch.h"

namespace {

using namespace vantrel;
using Clock = std::chrono::steady_clock;

// 200 << 20 is 209,715,200 bytes; 100 folders of 100 files make the 10,000-file tree.
constexpr std::size_t kBigFile = 200u << 20;
constexpr int kFolders = 100;
constexpr int kFilesPerFolder = 100;

struct Bench {
  CommandTable table;
  MemoryHost host;
  DispatchState state;

  Bench() {
    RegisterFileCommands(table);
    RegisterFileInfoCommands(table);
    RegisterFolderCommands(table);
  }

  // Seconds one command takes; reports a failure instead of a figure.
  double Time(const std::string& command, const std::string& args) {
    // The report count taken before the call means only a failure from this command is printed;
    // its time is still returned.
    const std::size_t reports = host.reports.size();
    const auto start = Clock::now();
    Dispatch(table, host, state, "vantrel." + command, args);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (host.reports.size() != reports) std::printf("FAILED: %s\n", host.reports.back().c_str());
    return seconds;
  }
};

void PrintRate(const char* what, double seconds, std::size_t bytes) {
  // Rates here use binary megabytes, 1,048,576 bytes.
  std::printf("%-40s %8.3f s  %8.1f MB/s\n", what, seconds, bytes / 1048576.0 / seconds);
}

// What the machine takes to fill 200 MB of fresh memory: every whole-file command copies its
// text at least once (into or out of the movie's variables), so this bounds what they can reach.
void FreshMemory() {
  const auto start = Clock::now();
  // Building the string allocates and writes every byte, the least any command's copy of the text
  // costs.
  std::string block(kBigFile, 'm');
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  PrintRate("baseline: fill 200 MB of fresh memory", seconds, block.size());
}

void WholeFiles(Bench& bench, const std::string& folder) {
  FreshMemory();
  const std::string file = folder + "big.txt";
  // Arguments name movie variables, so "file,text" passes this path and the 200 MB text through
  // the host.
  bench.host.variables["file"] = file;
  bench.host.variables["text"] = std::string(kBigFile, 'x');
  PrintRate("savetofile 200 MB", bench.Time("savetofile", "file,text"), kBigFile);
  PrintRate("loadfromfile 200 MB", bench.Time("loadfromfile", "file,loaded"), kBigFile);
  // The shared routines alone, without the movie variables' copies.
  auto start = Clock::now();
  const std::string read = ReadFileText(file);
  PrintRate("ReadFileText 200 MB", std::chrono::duration<double>(Clock::now() - start).count(),
            read.size());
  start = Clock::now();
  WriteFileText(file, read);
  PrintRate("WriteFileText 200 MB", std::chrono::duration<double>(Clock::now() - start).count(),
            read.size());
  // The loaded text is checked only after the raw routines have rewritten the file, so those do
  // not affect it.
  if (bench.host.variables["loaded"].size() != kBigFile) std::printf("FAILED: size differs\n");
  // Drops both 200 MB strings before the appends.
  bench.host.variables.erase("loaded");
  bench.host.variables.erase("text");
  for (int i = 1; i <= 3; ++i) {
    // The quoted argument is taken as literal text, not a variable name; the rate counts 400 MB
    // because each call reads and rewrites the whole file.
    const double seconds = bench.Time("appendtofile", "file,\"one more line\r\n\"");
    std::printf("appendtofile on 200 MB, call %d           %8.3f s  %8.1f MB/s (read + rewrite)\n",
                i, seconds, 2 * kBigFile / 1048576.0 / seconds);
  }
  DeleteFileA(file.c_str());
}

void Tree(Bench& bench, const std::string& folder) {
  const std::string root = folder + "tree\\";
  // Creation results are ignored, so an existing folder from an earlier run is reused.
  CreateDirectoryA(root.c_str(), nullptr);
  // 100 bytes per file, so getfoldersize should report 1,000,000 bytes for the 10,000 files.
  const std::string content(100, 't');
  for (int f = 0; f < kFolders; ++f) {
    const std::string sub = root + "folder" + std::to_string(f) + "\\";
    CreateDirectoryA(sub.c_str(), nullptr);
    for (int n = 0; n < kFilesPerFolder; ++n) {
      HANDLE file = CreateFileA((sub + "file" + std::to_string(n) + ".txt").c_str(), GENERIC_WRITE,
                                0, nullptr, CREATE_ALWAYS, 0, nullptr);
      DWORD written;
      WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
      CloseHandle(file);
    }
  }
  bench.host.variables["pattern"] = root + "*.txt";
  bench.host.variables["root"] = root;
  for (int i = 1; i <= 3; ++i) {
    const double find = bench.Time("findfile", "pattern,found");
    const double size = bench.Time("getfoldersize", "root,size");
    std::printf("findfile, 10,000 files, run %d               %8.3f s  (%zu bytes of paths)\n", i,
                find, bench.host.variables["found"].size());
    std::printf("getfoldersize, 10,000 files, run %d          %8.3f s  (%s bytes)\n", i, size,
                bench.host.variables["size"].c_str());
  }
  // Removes the tree so that the folder is empty for RemoveDirectoryA in main.
  DeleteTree(root);
}

}  // namespace

int main() {
  char temp[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, temp);
  // The process id in the name keeps runs started at the same time apart.
  const std::string folder =
      std::string(temp) + "vantrel-bench-files-" + std::to_string(GetCurrentProcessId()) + "\\";
  CreateDirectoryA(folder.c_str(), nullptr);
  Bench bench;
  WholeFiles(bench, folder);
  Tree(bench, folder);
  // Succeeds only on an empty folder, after big.txt and the tree have been deleted.
  RemoveDirectoryA(folder.c_str());
  return 0;
}
