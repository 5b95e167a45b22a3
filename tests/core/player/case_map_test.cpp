/*
 * Checks how single UTF-16 units are mapped to lower and upper case, the byte form used for
 * version 5 strings, and the range tables the lookup searches. Each unit case checks both
 * directions on their own, so a unit's lower and upper forms need not map back to it: 0x0130
 * lowers to i, and 0x0131 uppers to I. The table test holds the rules the lookup relies on: ranges
 * are sorted and apart, each steps from first to last in its own step size, and each has a nonzero
 * shift that keeps results within 0..0xFFFF.
 */
#include "core/player/case_map.h"

#include <gtest/gtest.h>

namespace vantrel::player {
namespace {

// A unit and its expected lower and upper forms; a unit without a single-unit mapping maps to
// itself both ways, as 0x00DF and 0x00B5 do.
struct CaseMapCase {
  const char* name;
  uint16_t unit;
  uint16_t lower;
  uint16_t upper;
};

const CaseMapCase kCaseMapCases[] = {
    {"ascii_capital", u'Q', u'q', u'Q'},
    {"ascii_small", u'q', u'q', u'Q'},
    {"digit", u'7', u'7', u'7'},
    {"latin1_capital", 0x00C9, 0x00E9, 0x00C9},  // É
    {"latin1_times_sign", 0x00D7, 0x00D7, 0x00D7},
    {"latin1_y_diaeresis", 0x00FF, 0x00FF, 0x0178},
    {"sharp_s_needs_two_letters", 0x00DF, 0x00DF, 0x00DF},
    {"micro_sign_stays", 0x00B5, 0x00B5, 0x00B5},
    {"latin_extended_pair", 0x0100, 0x0101, 0x0100},  // Ā
    {"latin_extended_small", 0x0101, 0x0101, 0x0100},
    {"capital_i_with_dot", 0x0130, u'i', 0x0130},
    {"dotless_i", 0x0131, 0x0131, u'I'},
    {"long_s", 0x017F, 0x017F, u'S'},
    {"titlecase_dz", 0x01C5, 0x01C6, 0x01C4},  // ǅ
    {"capital_n_long_leg_is_later", 0x0220, 0x0220, 0x0220},
    {"greek_capital_sigma", 0x03A3, 0x03C3, 0x03A3},
    {"greek_final_sigma", 0x03C2, 0x03C2, 0x03A2},
    {"greek_unassigned_03a2", 0x03A2, 0x03C2, 0x03A2},
    {"greek_lunate_sigma", 0x03F2, 0x03F2, 0x03A3},
    {"greek_iota_subscript_title", 0x1FB3, 0x1FB3, 0x1FBC},  // ᾳ
    {"greek_extended_capital", 0x1F08, 0x1F00, 0x1F08},
    {"cyrillic_capital", 0x0416, 0x0436, 0x0416},  // Ж
    {"cyrillic_small", 0x0436, 0x0436, 0x0416},
    {"cyrillic_ghe_descender", 0x04F6, 0x04F7, 0x04F6},
    {"cyrillic_komi_is_later", 0x0500, 0x0500, 0x0500},
    {"armenian", 0x0531, 0x0561, 0x0531},
    {"georgian_capital_to_mkhedruli", 0x10A0, 0x10D0, 0x10A0},
    {"georgian_mkhedruli_stays", 0x10D0, 0x10D0, 0x10D0},
    {"cherokee_stays", 0x13A0, 0x13A0, 0x13A0},
    {"latin_extended_additional", 0x1E00, 0x1E01, 0x1E00},
    {"ohm_sign", 0x2126, 0x03C9, 0x2126},
    {"kelvin_sign", 0x212A, u'k', 0x212A},
    {"roman_numeral", 0x2160, 0x2170, 0x2160},
    {"circled_letter", 0x24D0, 0x24D0, 0x24B6},
    {"fullwidth_capital", 0xFF21, 0xFF41, 0xFF21},
    {"cjk_stays", 0x4E2D, 0x4E2D, 0x4E2D},
    {"surrogate_stays", 0xD801, 0xD801, 0xD801},
    {"last_unit", 0xFFFF, 0xFFFF, 0xFFFF},
};

class CaseMapTest : public ::testing::TestWithParam<CaseMapCase> {};

TEST_P(CaseMapTest, MapsAsThePlayer) {
  const CaseMapCase& c = GetParam();
  EXPECT_EQ(LowerCaseUnit(c.unit), c.lower);
  EXPECT_EQ(UpperCaseUnit(c.unit), c.upper);
}

INSTANTIATE_TEST_SUITE_P(Units, CaseMapTest, ::testing::ValuesIn(kCaseMapCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Version 5 strings are bytes: a mapping that leaves the byte range does not apply.
TEST(CaseMapBytes, StayWithinOneByte) {
  EXPECT_EQ(LowerCaseByte(u'A'), u'a');
  EXPECT_EQ(UpperCaseByte(0x00E9), 0x00C9);
  // As a unit 0x00FF uppers to 0x0178, which is past one byte, so the byte form keeps 0x00FF.
  EXPECT_EQ(UpperCaseByte(0x00FF), 0x00FF);
  EXPECT_EQ(UpperCaseByte(0x00B5), 0x00B5);
  // Each of the 256 byte values must map to something below 0x100 in both directions.
  for (uint16_t byte = 0; byte < 0x100; ++byte) {
    EXPECT_LT(LowerCaseByte(byte), 0x100) << byte;
    EXPECT_LT(UpperCaseByte(byte), 0x100) << byte;
  }
}

// The lookup relies on ranges in order that do not overlap and map inside the plane.
TEST(CaseMapTable, RangesAreOrderedAndStayInThePlane) {
  for (auto ranges : {LowerCaseRanges(), UpperCaseRanges()}) {
    ASSERT_FALSE(ranges.empty());
    for (size_t i = 0; i < ranges.size(); ++i) {
      const CaseRange& r = ranges[i];
      EXPECT_LE(r.first, r.last);
      EXPECT_TRUE(r.step == 1 || r.step == 2);
      // A step-2 range covers every second unit, so last must be first plus a multiple of step:
      // 0x0100 to 0x0104 by 2 holds 0x0100, 0x0102 and 0x0104.
      EXPECT_EQ((r.last - r.first) % r.step, 0);
      // A range shifts all its units by the same delta, so checking its two ends is enough to keep
      // every result in the plane.
      EXPECT_GE(r.first + r.delta, 0);
      EXPECT_LE(r.last + r.delta, 0xFFFF);
      EXPECT_NE(r.delta, 0);
      // Each range must start after the previous one ends, which keeps the lists sorted with no
      // overlap.
      if (i > 0) EXPECT_LT(ranges[i - 1].last, r.first);
    }
  }
}

}  // namespace
}  // namespace vantrel::player
