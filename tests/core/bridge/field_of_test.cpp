#include <gtest/gtest.h>

#include <climits>

#include "core/bridge/arguments.h"

namespace vantrel {
namespace {

struct FieldCase {
  std::string_view text;
  std::string_view delimiter;
  int k;
  std::string_view field;
};

constexpr FieldCase kFieldCases[] = {
    {"a,b,c", ",", 1, "a"},
    {"a,b,c", ",", 2, "b"},
    {"a,b,c", ",", 3, "c"},
    {"a,b", ",", 5, "b"},  // beyond the fields: the last field
    {"a,,b", ",", 2, ""},
    {"a,,b", ",", 3, "b"},
    {"", ",", 1, ""},
    {"", ",", 3, ""},
    {"a,b", ",", 0, ""},
    {"abc", ",", 0, ""},
    {",a", ",", 1, ""},
    {",a", ",", 2, "a"},
    {"a,", ",", 2, ""},
    {"a,", ",", 7, ""},  // the last field of a text ending in the delimiter is empty
    {",", ",", 1, ""},
    {",", ",", 2, ""},
    {"abc", ",", 1, "abc"},
    {"abc", ",", 9, "abc"},
    {"a,b", ",", -1, "b"},  // never counted: the walk ends after the text
    {"a&b", "&", 2, "b"},
    {"a,b", "", 1, "a,b"},    // no one-character delimiter: nothing matches
    {"a,b", ",,", 2, "a,b"},  // ditto
    {"a,b", ",,", 0, ""},
    {"\"x,y\",z", ",", 1, "\"x"},  // a comma is never part of a literal
    {"a,b,c", ",", INT_MAX, "c"},
};

TEST(FieldOf, SplitsAsTheTableSays) {
  for (const FieldCase& c : kFieldCases) {
    DispatchState state;
    EXPECT_EQ(FieldOf(c.text, c.delimiter, c.k, state), c.field)
        << "text '" << c.text << "' delimiter '" << c.delimiter << "' k " << c.k;
    EXPECT_EQ(state.argIndex, c.k) << "ArgIndex after field " << c.k << " of '" << c.text << "'";
  }
}

TEST(FieldOf, ReturnsAViewIntoTheText) {
  DispatchState state;
  const std::string text = "one,two";
  const std::string_view field = FieldOf(text, ",", 2, state);
  EXPECT_EQ(field.data(), text.data() + 4);
}

}  // namespace
}  // namespace vantrel
