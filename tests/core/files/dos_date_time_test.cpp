/*
 * Tests PackDosDateTime, which packs a calendar time into 32 bits (years since 1980 in the top
 * seven bits, then month, day, hour, minute and halved seconds in the low five), and
 * UnpackDosDateTime, its inverse.
 */
#include "core/files/dos_date_time.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

struct Case {
  CalendarTime time;
  std::optional<std::uint32_t> packed;
};

TEST(DosDateTime, PacksYearsFrom1980To2107) {
  // 2024 gives 44 from bit 25 up and 30 seconds gives 15; seven year bits reach 1980 + 127 = 2107,
  // and years outside give nullopt.
  const Case cases[] = {
      {{1980, 1, 1, 0, 0, 0}, 0x00210000u},
      {{2024, 6, 15, 13, 45, 30},
       (44u << 25) | (6u << 21) | (15u << 16) | (13u << 11) | (45u << 5) | 15u},
      {{2043, 12, 31, 23, 59, 58}, 0x7F9FBF7Du},
      {{2044, 1, 1, 0, 0, 0}, 0x80210000u},  // top bit set: negative as a signed value
      {{2107, 12, 31, 23, 59, 59}, 0xFF9FBF7Du},
      {{1979, 12, 31, 23, 59, 59}, std::nullopt},
      {{2108, 1, 1, 0, 0, 0}, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PackDosDateTime(c.time), c.packed) << c.time.year;
  }
}

TEST(DosDateTime, UnpacksToTheSameTimeWithEvenSeconds) {
  const CalendarTime times[] = {{1980, 1, 1, 0, 0, 0},
                                {2000, 2, 29, 12, 0, 58},
                                {2044, 7, 4, 8, 30, 0},
                                {2107, 12, 31, 23, 59, 58}};
  for (const CalendarTime& time : times) {
    EXPECT_EQ(UnpackDosDateTime(*PackDosDateTime(time)), time) << time.year;
  }
  // Seconds lose their low bit: 7 packs as 3 and unpacks as 6.
  CalendarTime odd{2001, 3, 4, 5, 6, 7};
  EXPECT_EQ(UnpackDosDateTime(*PackDosDateTime(odd)).second, 6);
}

}  // namespace
}  // namespace vantrel
