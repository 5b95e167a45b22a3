/*
 * Checks the rule for names given to the exec command: only a bare file name is taken.
 * StandardExecRefusal returns an empty text to accept a name and a reason to refuse it.
 */
#include "core/system/standard_exec.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

TEST(StandardExecRefusal, TakesOnlyABareNameOfTheFolder) {
  struct Case {
    const char* name;
    bool taken;
  } const cases[] = {
      {"game.exe", true},
      {"setup tool.bat", true},
      {"a.b.exe", true},
      {"", false},
      {"..", false},
      {"..\\outside.exe", false},
      {"../outside.exe", false},
      {"sub\\inner.exe", false},
      {"sub/inner.exe", false},
      {"C:\\Windows\\notepad.exe", false},
      {"C:notepad.exe", false},
      {"\\\\server\\share\\x.exe", false},
      {"game.exe:stream", false},
      {"x..exe", false},
  };
  // An empty refusal means the name is taken.
  for (const Case& c : cases) {
    EXPECT_EQ(StandardExecRefusal(c.name).empty(), c.taken) << c.name;
  }
}

// There are three separate reasons: a missing name, a path, and a ".." inside a name.
TEST(StandardExecRefusal, SaysWhy) {
  EXPECT_EQ(StandardExecRefusal(""), "exec needs the name of a program in the fscommand folder");
  EXPECT_EQ(StandardExecRefusal("..\\x.exe"),
            "exec refuses \"..\\x.exe\": only the name of a program in the fscommand folder is "
            "taken, without a path");
  EXPECT_EQ(StandardExecRefusal("x..exe"),
            "exec refuses \"x..exe\": the name must not contain \"..\"");
}

}  // namespace
}  // namespace vantrel
