/*
 * Checks the environment commands: setenvvar and getenvvar against the process's real environment,
 * inheritance of a set variable by a started program, and cmdparameters against the test program's
 * own command line.
 */
#include <windows.h>

#include <cstdlib>

#include "command_fixture.h"

namespace vantrel {
namespace {

class EnvironmentCommands : public CommandFixture {};

TEST_F(EnvironmentCommands, SetAndGetVariables) {
  // The process id keeps the name apart from other test processes, and the variable is removed at
  // the end.
  const std::string name = "VANTREL_TEST_" + std::to_string(GetCurrentProcessId());
  Var("n", name);
  EXPECT_EQ(Run("getenvvar", "n,r"), "");
  EXPECT_EQ(Get("r"), "");
  const std::string values[] = {"plain", "with, comma and \"quotes\"", std::string(5000, 'v')};
  for (const std::string& value : values) {
    EXPECT_EQ(Run("setenvvar", "n," + Var("v", value)), "");
    char buffer[8192] = {};
    GetEnvironmentVariableA(name.c_str(), buffer, sizeof buffer);
    EXPECT_EQ(buffer, value);
    EXPECT_EQ(Run("getenvvar", "n,r"), "");
    EXPECT_EQ(Get("r"), value);
  }
  SetEnvironmentVariableA(name.c_str(), nullptr);
}

TEST_F(EnvironmentCommands, StartedProgramsInheritTheEnvironment) {
  const std::string name = "VANTREL_INHERIT_" + std::to_string(GetCurrentProcessId());
  EXPECT_EQ(Run("setenvvar", Var("n", name) + ",\"passed on\""), "");
  const std::string out = Path("env.txt");
  // cmd expands %name% from the environment it inherits. With no space before '>', the file holds
  // exactly the value plus "\r\n".
  std::string commandLine = "cmd.exe /c echo %" + name + "%> \"" + out + "\"";
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  ASSERT_TRUE(CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW,
                             nullptr, nullptr, &startup, &process));
  WaitForSingleObject(process.hProcess, 30000);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  EXPECT_EQ(ReadBytes(out), "passed on\r\n");
  SetEnvironmentVariableA(name.c_str(), nullptr);
}

TEST_F(EnvironmentCommands, CommandLineWords) {
  char program[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, program, MAX_PATH);
  struct Case {
    std::string index;
    std::string word;
  };
  // The index is read as an integer: letters give 0, which is the program path, and 1.7 gives 1.
  // Indexes past the end or below zero give an empty word.
  const Case cases[] = {
      {"0", program},
      {"abc", program},  // no digits: 0
      {"1", __argc > 1 ? __argv[1] : ""},
      {"1.7", __argc > 1 ? __argv[1] : ""},
      {std::to_string(__argc + 5), ""},
      {"-1", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Run("cmdparameters", Var("i", c.index) + ",r"), "");
    EXPECT_EQ(Get("r"), c.word) << c.index;
  }
}

}  // namespace
}  // namespace vantrel
