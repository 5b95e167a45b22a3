/*
 * Checks that AsciiLower lowers only A to Z, leaving bytes above 0x7F and the characters next to
 * the letter ranges unchanged.
 */
#include "core/text/ascii.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

TEST(AsciiLower, ChangesOnlyLettersAToZ) {
  EXPECT_EQ(AsciiLower("Vantrel.LoadFromFile"), "vantrel.loadfromfile");
  EXPECT_EQ(AsciiLower("\xC4\xD6\xDC"), "\xC4\xD6\xDC");  // ANSI capitals stay
  EXPECT_EQ(AsciiLower("@[`{"), "@[`{");
  EXPECT_EQ(AsciiLower(""), "");
}

}  // namespace
}  // namespace vantrel
