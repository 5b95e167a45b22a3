/*
 * Checks the Base64 encoder and decoder against standard padded encodings and round trips of every
 * length up to 39 bytes. It also checks that blanks are skipped and that malformed text is refused
 * as std::nullopt.
 */
#include "core/cipher/base64.h"

#include <gtest/gtest.h>

#include <string>

namespace vantrel {
namespace {

struct Encoding {
  std::string bytes;
  const char* text;
};

TEST(Base64, EncodesInGroupsOfFourWithPadding) {
  const Encoding cases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      {std::string("\0\xff\xfe", 3), "AP/+"},
  };
  for (const Encoding& c : cases) {
    EXPECT_EQ(Base64Encode(c.bytes), c.text);
    EXPECT_EQ(Base64Decode(c.text), c.bytes) << c.text;
  }
}

TEST(Base64, LengthIsFourTimesTheGroupsOfThree) {
  for (std::size_t n = 0; n < 40; ++n) {
    std::string bytes;
    // i * 37 + 11 steps through varied byte values, wrapping when cast to char, so each length
    // mixes high and low bytes.
    for (std::size_t i = 0; i < n; ++i) bytes += static_cast<char>(i * 37 + 11);
    const std::string text = Base64Encode(bytes);
    // Each started group of three bytes gives four characters: n = 4 gives 4 * ((4 + 2) / 3) = 8.
    EXPECT_EQ(text.size(), 4 * ((n + 2) / 3)) << n;
    EXPECT_EQ(Base64Decode(text), bytes) << n;
  }
}

TEST(Base64, SkipsBlanksAndLineBreaks) {
  EXPECT_EQ(Base64Decode("Zm9v\r\nYmFy\r\n"), "foobar");
  EXPECT_EQ(Base64Decode(" Zm8=\t"), "fo");
}

TEST(Base64, RefusesTextThatIsNotBase64) {
  const char* bad[] = {
      "Zm9",       // short last group
      "Zm9v!mFy",  // outside the alphabet
      "Zg==Zm9v",  // padding before the end
      "Z===",      // too much padding
      "Zm=v",      // padding inside a group
      "====",
      "Zm9v-_8=",  // the URL alphabet
  };
  // Bad input is reported as std::nullopt rather than thrown.
  for (const char* text : bad) EXPECT_EQ(Base64Decode(text), std::nullopt) << text;
}

}  // namespace
}  // namespace vantrel
