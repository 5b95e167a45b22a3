/*
 * Checks case-blind replacement and search, where the caller supplies the upper-casing rule;
 * LatinUpper plays that rule here.
 */
#include "core/text/case_search.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

// ASCII letters, and the Latin-1 letters a locale such as Windows-1252 upper-cases.
void LatinUpper(std::string& text) {
  // Raises a to z and 0xE0 to 0xFE by 32 in place, skipping 0xF7, which is not a letter in that
  // range.
  for (char& c : text) {
    const unsigned char u = static_cast<unsigned char>(c);
    if ((u >= 'a' && u <= 'z') || (u >= 0xE0 && u <= 0xFE && u != 0xF7))
      c = static_cast<char>(u - 32);
  }
}

struct ReplaceCase {
  const char* text;
  const char* search;
  const char* replacement;
  const char* expected;
};

// Matches are taken left to right without overlap, and replaced text is not searched again. For
// example, "aaa" with "aa" gives "ba", and an empty search leaves the text as it is.
TEST(ReplaceIgnoringCase, ReplacesEveryOccurrenceLeftToRight) {
  const ReplaceCase cases[] = {
      {"ABCabc", "b", "x", "AxCaxc"},
      {"abc", "", "x", "abc"},
      {"", "a", "x", ""},
      {"aaa", "a", "aa", "aaaaaa"},  // replaced text is not scanned again
      {"aaaa", "aa", "b", "bb"},
      {"aaa", "aa", "b", "ba"},
      {"Hello", "HELLO", "", ""},
      {"abc", "abcd", "x", "abc"},
      {"\xc4pfel \xe4PFEL", "\xe4pfel", "Birne", "Birne Birne"},
  };
  for (const ReplaceCase& c : cases) {
    // Passing LatinUpper makes 0xC4 and 0xE4 match each other, as the last case needs.
    EXPECT_EQ(ReplaceIgnoringCase(c.text, c.search, c.replacement, LatinUpper), c.expected)
        << c.text << " / " << c.search;
  }
}

struct PositionCase {
  const char* text;
  const char* search;
  std::size_t expected;
};

// Positions are one-based, and 0 means not found or an empty search. In "x\xe9t\xc9", the first
// match is at 2 even though 4 matches too.
TEST(PositionIgnoringCase, GivesTheFirstOneBasedPosition) {
  const PositionCase cases[] = {
      {"Hello", "LL", 3}, {"Hello", "", 0},      {"Hello", "x", 0}, {"", "a", 0},
      {"abcABC", "C", 3}, {"Hello", "hello", 1}, {"ab", "abc", 0},  {"x\xe9t\xc9", "\xe9", 2},
  };
  for (const PositionCase& c : cases) {
    EXPECT_EQ(PositionIgnoringCase(c.text, c.search, LatinUpper), c.expected)
        << c.text << " / " << c.search;
  }
}

}  // namespace
}  // namespace vantrel
