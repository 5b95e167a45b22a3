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

}  // namespace
}  // namespace vantrel
