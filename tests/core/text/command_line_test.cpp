/*
 * Checks that SplitCommandLine splits at spaces and tabs, that quotes join blanks into one word
 * and are dropped, that quoted parts glue to their neighbours, that an empty quoted word vanishes,
 * and that an unclosed quote runs to the end.
 */
#include "core/text/command_line.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

struct Case {
  std::string line;
  std::vector<std::string> words;
};

TEST(SplitCommandLine, SplitsAtBlanksAndGroupsQuotes) {
  const Case cases[] = {
      {"", {}},
      {"   ", {}},
      {"prog.exe", {"prog.exe"}},
      {"\"C:\\Program Files\\v.exe\" a b", {"C:\\Program Files\\v.exe", "a", "b"}},
      {"v.exe \"two words\" three", {"v.exe", "two words", "three"}},
      {"v.exe  a\t\tb ", {"v.exe", "a", "b"}},
      {"v.exe a\"b c\"d", {"v.exe", "ab cd"}},
      {"v.exe \"\" x", {"v.exe", "x"}},
      {"v.exe \"open", {"v.exe", "open"}},
      {"v.exe /S", {"v.exe", "/S"}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitCommandLine(c.line), c.words) << c.line;
}

}  // namespace
}  // namespace vantrel
