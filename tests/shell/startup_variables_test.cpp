/*
 * Compares StartupVariables, an ordered list of name and value pairs, against what Windows reports
 * directly: the exact order of the names, the standard folders, the computer name, the C: volume
 * serial and the system language name. ValueOf looks up a name and records a test failure when the
 * name is absent. It then returns an empty string so the comparison still runs.
 */
#include "shell/startup_variables.h"

#include <gtest/gtest.h>
#include <windows.h>
// Needs the types of windows.h.
#include <shlobj.h>

#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/system_error.h"

namespace vantrel {
namespace {

std::string ValueOf(const std::vector<std::pair<std::string, std::string>>& variables,
                    const std::string& name) {
  for (const auto& [n, v] : variables) {
    if (n == name) return v;
  }
  ADD_FAILURE() << name << " missing";
  return {};
}

TEST(StartupVariablesTest, NamesInOrder) {
  std::vector<std::string> names;
  for (const auto& variable : StartupVariables()) names.push_back(variable.first);
  EXPECT_EQ(
      names,
      (std::vector<std::string>{
          "vtp_appdir",       "vtp_programfiles",    "vtp_windows",       "vtp_system",
          "vtp_temp",         "vtp_desktop",         "vtp_personal",      "vtp_favorites",
          "vtp_startup",      "vtp_recent",          "vtp_fonts",         "vtp_history",
          "vtp_computername", "vtp_computercompany", "vtp_computerowner", "vtp_winverstring",
          "vtp_programs",     "vtp_hdserial",        "vtp_language",      "vtp_winverstring_det",
          "vtp_servicepack"}));
}

TEST(StartupVariablesTest, FoldersAreTheSystemsOwn) {
  auto variables = StartupVariables();
  char buffer[MAX_PATH];
  GetCurrentDirectoryA(MAX_PATH, buffer);
  // The test holds vtp_appdir to the current directory at the time of the call.
  EXPECT_EQ(ValueOf(variables, "vtp_appdir"), buffer);
  GetWindowsDirectoryA(buffer, MAX_PATH);
  EXPECT_EQ(ValueOf(variables, "vtp_windows"), buffer);
  GetSystemDirectoryA(buffer, MAX_PATH);
  EXPECT_EQ(ValueOf(variables, "vtp_system"), buffer);
  std::string temp = TempDir();
  ASSERT_FALSE(temp.empty());
  // TempDir ends in a backslash and vtp_temp does not, hence the one appended here.
  EXPECT_EQ(ValueOf(variables, "vtp_temp") + "\\", temp);
  ASSERT_TRUE(SHGetSpecialFolderPathA(nullptr, buffer, CSIDL_FONTS, FALSE));
  EXPECT_EQ(ValueOf(variables, "vtp_fonts"), buffer);
  EXPECT_FALSE(ValueOf(variables, "vtp_programfiles").empty());
}

TEST(StartupVariablesTest, ComputerNameAndSerial) {
  auto variables = StartupVariables();
  const char* name = std::getenv("COMPUTERNAME");
  ASSERT_NE(name, nullptr);
  // Only the first 15 characters are expected, the length limit of a NetBIOS computer name.
  EXPECT_EQ(ValueOf(variables, "vtp_computername"), std::string(name).substr(0, 15));
  EXPECT_TRUE(
      std::regex_match(ValueOf(variables, "vtp_hdserial"), std::regex("[0-9A-F]{4}-[0-9A-F]{4}")));
  DWORD serial = 0;
  ASSERT_TRUE(GetVolumeInformationA("C:\\", nullptr, 0, &serial, nullptr, nullptr, nullptr, 0));
  char expected[16];
  // The 32-bit serial is printed as its high and low 16-bit halves, four upper-case hex digits
  // each, so 0x1A2B3C4D gives 1A2B-3C4D.
  snprintf(expected, sizeof expected, "%04X-%04X", static_cast<unsigned>(serial >> 16),
           static_cast<unsigned>(serial & 0xFFFF));
  EXPECT_EQ(ValueOf(variables, "vtp_hdserial"), expected);
}

TEST(StartupVariablesTest, LanguageIsADisplayName) {
  char expected[256];
  VerLanguageNameA(GetSystemDefaultLangID(), expected, sizeof expected);
  EXPECT_EQ(ValueOf(StartupVariables(), "vtp_language"), expected);
  EXPECT_FALSE(std::string(expected).empty());
}

TEST(StartupVariablesTest, VolumeSerialOfAMissingDriveIsEmpty) {
  // A root on an absent drive must give an empty string, not an exception.
  EXPECT_EQ(VolumeSerialText("Q:\\no-such-root\\"), "");
}

}  // namespace
}  // namespace vantrel
