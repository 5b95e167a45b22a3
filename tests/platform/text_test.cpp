/*
 * Checks ToWide and ToAnsi between code-page text and wide text, including what the narrow side
 * loses.
 */
#include "platform/text.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

TEST(TextConversion, RoundTripsCodePageText) {
  EXPECT_EQ(ToWide("abc"), L"abc");
  EXPECT_EQ(ToAnsi(L"abc"), "abc");
  EXPECT_EQ(ToAnsi(ToWide("caf\xE9")), "caf\xE9");  // é in code page 1252
  EXPECT_EQ(ToWide(""), L"");
}

TEST(TextConversion, LosesCharactersOutsideTheCodePage) {
  // A character the code page lacks becomes '?'.
  EXPECT_EQ(ToAnsi(L"a\x4E2D" L"b"), "a?b");
}

}  // namespace
}  // namespace vantrel
