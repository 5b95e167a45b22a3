/*
 * Checks the list joiners and the line splitter. PlainList ends every item with CRLF, while
 * DelimitedList puts the separator only between items.
 */
#include "core/text/lists.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

struct Case {
  std::vector<std::string> items;
  std::string plain;
  std::string delimited;
};

TEST(Lists, PlainEndsEveryItemDelimitedOnlyBetween) {
  const Case cases[] = {
      {{}, "", ""},
      {{"a.txt"}, "a.txt\r\n", "a.txt"},
      {{"a.txt", "b.txt"}, "a.txt\r\nb.txt\r\n", "a.txt|b.txt"},
      {{"", ""}, "\r\n\r\n", "|"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PlainList(c.items), c.plain);
    EXPECT_EQ(DelimitedList(c.items, "|"), c.delimited);
  }
  EXPECT_EQ(DelimitedList({"a", "b", "c"}, ";;"), "a;;b;;c");
  EXPECT_EQ(DelimitedList({"a", "b"}, ""), "ab");
}

// CRLF counts as one break, and a lone CR or LF is a break too. A break at the very end adds no
// empty line, but "a\n\r" ends "a" at LF and then an empty line at CR.
TEST(Lists, LinesEndAtAnyLineBreakAndATrailingOneAddsNone) {
  struct LinesCase {
    const char* text;
    std::vector<std::string> lines;
  };
  const LinesCase cases[] = {
      {"", {}},
      {"one", {"one"}},
      {"one\rtwo\rthree", {"one", "two", "three"}},
      {"a\r\nb\nc\rd", {"a", "b", "c", "d"}},
      {"a\r", {"a"}},
      {"a\n\r", {"a", ""}},
      {"\r\ra", {"", "", "a"}},
  };
  for (const LinesCase& c : cases) EXPECT_EQ(LinesOf(c.text), c.lines) << c.text;
}

}  // namespace
}  // namespace vantrel
