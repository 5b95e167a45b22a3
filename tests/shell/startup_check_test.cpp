/*
 * Checks that RunHiddenAndWait blocks until the launched program exits. It uses cmd.exe from the
 * system folder to wait about a second and then write a marker file.
 */
#include "shell/startup_check.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

namespace vantrel {
namespace {

std::string TempFile(const char* name) {
  char folder[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, folder);
  return std::string(folder) + name + std::to_string(GetCurrentProcessId()) + ".txt";
}

std::string SystemProgram(const char* name) {
  char folder[MAX_PATH] = {};
  GetSystemDirectoryA(folder, MAX_PATH);
  return std::string(folder) + "\\" + name;
}

// The program's work is done when the call returns: it waited for the program's end.
TEST(RunHiddenAndWaitTest, ReturnsOnceTheProgramHasEnded) {
  Application app;
  const std::string file = TempFile("vantrel-run-hidden-");
  DeleteFileA(file.c_str());
  // ping -n 2 spends about a second before the echo runs, so the marker exists right after the
  // call only if the call waited.
  const std::string command = "/c ping -n 2 127.0.0.1 >nul & echo done>\"" + file + "\"";
  EXPECT_TRUE(RunHiddenAndWait(app, SystemProgram("cmd.exe"), command));
  EXPECT_NE(GetFileAttributesA(file.c_str()), INVALID_FILE_ATTRIBUTES) << file;
  DeleteFileA(file.c_str());
}

}  // namespace
}  // namespace vantrel
