#include "core/text/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace vantrel {
namespace {

struct EncodeCase {
  std::u16string text;
  std::string bytes;
};

TEST(EncodeUtf8Units, EncodesEachUnitOnItsOwn) {
  const EncodeCase cases[] = {
      {u"", ""},
      {u"abc,\"d\"", "abc,\"d\""},
      {u"\u007F", "\x7F"},
      {u"\u0080", "\xC2\x80"},
      {u"\u00E9", "\xC3\xA9"},
      {u"\u07FF", "\xDF\xBF"},
      {u"\u0800", "\xE0\xA0\x80"},
      {u"\u20AC", "\xE2\x82\xAC"},
      {u"\uFEFF", "\xEF\xBB\xBF"},
      {u"\uFFFF", "\xEF\xBF\xBF"},
      {std::u16string(1, u'\0'), std::string(1, '\0')},
      // U+1F600 as a surrogate pair: two three-byte sequences, not one four-byte one.
      {u"\U0001F600", "\xED\xA0\xBD\xED\xB8\x80"},
  };
  for (const EncodeCase& c : cases) {
    EXPECT_EQ(EncodeUtf8Units(c.text), c.bytes) << "units: " << c.text.size();
  }
}

struct DecodeCase {
  std::string bytes;
  std::u16string text;
};

TEST(DecodeUtf8Units, DecodesByLeadByteWithoutCheckingFollowers) {
  const DecodeCase cases[] = {
      {"", u""},
      {"plain", u"plain"},
      {"\xC3\xA9", u"\u00E9"},
      {"\xE2\x82\xAC", u"\u20AC"},
      {"\xEF\xBB\xBFx", u"\uFEFFx"},  // the byte-order mark stays
      {"\xF0\x9F\x98\x80", u"\U0001F600"},
      {"\xED\xA0\xBD\xED\xB8\x80", u"\U0001F600"},  // what saveutf8 writes comes back
      // Followers are not checked: "A" after a two-byte lead still counts as its follower.
      {"\xC3"
       "A",
       std::u16string(1, char16_t((0xC3 << 6) + 0x41 - 0x3080))},
      // A stray continuation byte stands for itself.
      {"\x80z", u"\u0080z"},
      // Five followers: a value above 2^31 - 1.
      {"\xFE\x80\x80\x80\x80\x80", u"\uFFFD"},
      // Cut off by the end of the bytes.
      {"ab\xE2\x82", u"ab\uFFFD"},
      {"\xF0", u"\uFFFD"},
  };
  for (const DecodeCase& c : cases) {
    EXPECT_EQ(DecodeUtf8Units(c.bytes), c.text) << "bytes: " << c.bytes.size();
  }
}

TEST(DecodeUtf8Units, ValuesBeyondPlaneSixteenBecomePairsKeptToSixteenBits) {
  // 0x7FFFFFFF - 0x10000 = 0x7FFEFFFF: high part 0x1FFFBF + 0xD800, kept to 16 bits.
  const std::u16string text = DecodeUtf8Units("\xFD\xBF\xBF\xBF\xBF\xBF");
  ASSERT_EQ(text.size(), 2u);
  EXPECT_EQ(text[0], static_cast<char16_t>(0xD800 + 0x1FFFBF));
  EXPECT_EQ(text[1], static_cast<char16_t>(0xDC00 + 0x3FF));
}

TEST(Utf8RoundTrip, EveryUnitComesBack) {
  std::u16string all;
  for (char32_t unit = 0; unit <= 0xFFFF; ++unit) all += static_cast<char16_t>(unit);
  EXPECT_EQ(DecodeUtf8Units(EncodeUtf8Units(all)), all);
}

}  // namespace
}  // namespace vantrel
