/*
 * Checks the access-key handling of menu captions: removing markers, removing only the first
 * ampersand, reading the key, and adding a key before the first free letter or digit.
 */
#include "core/text/menu_captions.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

// A doubled ampersand is a literal &, and the key is the lower-cased character after a single &.
// For example, "R&&&D" gives 'd', while a trailing & or none at all gives 0.
TEST(MenuCaptions, MarkersOutFirstAmpersandOutAndTheKey) {
  struct Case {
    const char* caption;
    const char* shown;
    const char* firstRemoved;
    char key;
  };
  const Case cases[] = {
      {"Save", "Save", "Save", 0},
      {"&Save", "Save", "Save", 's'},
      {"Sa&ve", "Save", "Save", 'v'},
      {"Fish && Chips", "Fish & Chips", "Fish & Chips", 0},
      {"&Fish && Chips", "Fish & Chips", "Fish && Chips", 'f'},
      {"R&&&D", "R&D", "R&&D", 'd'},
      {"End&", "End", "End", 0},
      {"&", "", "", 0},
      {"", "", "", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WithoutAccessKeyMarkers(c.caption), c.shown) << c.caption;
    EXPECT_EQ(WithoutFirstAmpersand(c.caption), c.firstRemoved) << c.caption;
    EXPECT_EQ(AccessKeyOf(c.caption), c.key) << c.caption;
  }
}

// Letters in `used` are skipped case-blind. A caption that already has a marker, or has no free
// letter or digit, is returned unchanged. A "&&" is not a marker, and letters above 0x7F never
// take a key.
TEST(MenuCaptions, AKeyGoesBeforeTheFirstFreeLetterOrDigit) {
  struct Case {
    const char* caption;
    const char* used;
    const char* result;
  };
  const Case cases[] = {
      {"Save", "", "&Save"},
      {"Save", "e", "&Save"},
      {"Save", "s", "S&ave"},
      {"Save as", "sav", "Sav&e as"},
      {"Save", "save", "Save"},
      {"Sa&ve", "", "Sa&ve"},
      {"Fish && Chips", "fis", "Fis&h && Chips"},
      {"&& 2 go", "", "&& &2 go"},
      {"-", "", "-"},
      {"\xC9t\xE9", "", "\xC9&t\xE9"},  // ANSI letters take no key
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WithAccessKey(c.caption, c.used), c.result) << c.caption << " with " << c.used;
  }
}

}  // namespace
}  // namespace vantrel
