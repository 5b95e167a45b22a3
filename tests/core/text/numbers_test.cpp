/*
 * Checks that StrictInt reads only whole 32-bit integers, in decimal or with a $ hex prefix, and
 * that every other text throws a Failure with one fixed message.
 */
#include "core/text/numbers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "core/failure.h"

namespace vantrel {
namespace {

struct GoodCase {
  const char* text;
  std::int32_t value;
};

// Leading spaces and one sign are allowed, and the sign must come before the $. Hex is read as a
// 32-bit pattern, so "$FFFFFFFF" is -1.
TEST(StrictInt, ConvertsIntegerTexts) {
  const GoodCase cases[] = {
      {"0", 0},
      {"125", 125},
      {"-10", -10},
      {"+7", 7},
      {"   42", 42},
      {"007", 7},
      {"2147483647", 2147483647},
      {"-2147483648", INT32_MIN},
      {"$00FF8040", 0x00FF8040},
      {"$00ff8040", 0x00FF8040},
      {"$00", 0},
      {"-$10", -16},
      {"$FFFFFFFF", -1},
      {"  $7fffffff", 0x7FFFFFFF},
  };
  for (const GoodCase& c : cases) {
    EXPECT_EQ(StrictInt(c.text), c.value) << "text '" << c.text << "'";
  }
}

// Trailing blanks, a leading tab, values out of range, nine hex digits, a sign after $, full-width
// digits, and other number prefixes are all refused.
TEST(StrictInt, RejectsOtherTextsWithTheSystemMessage) {
  const char* const cases[] = {"",     " ",          "abc",         "12a",        "1 ",
                               "- 1",  "--1",        "+",           "$",          "$G1",
                               "1.5",  "2147483648", "-2147483649", "$100000000", "\t1",
                               "0x10", "１",         "#FF0000",     "1e3",        "$-1"};
  for (const char* text : cases) {
    try {
      StrictInt(text);
      ADD_FAILURE() << "accepted '" << text << "'";
    } catch (const Failure& failure) {
      // The message quotes the text exactly as it was given, even when it is empty.
      EXPECT_EQ(failure.message(), "'" + std::string(text) + "' is not a valid integer value");
    }
  }
}

}  // namespace
}  // namespace vantrel
