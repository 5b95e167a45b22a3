#include "core/bridge/lenient_int.h"

#include <gtest/gtest.h>

#include <climits>

namespace vantrel {
namespace {

struct LenientCase {
  std::string_view text;
  int value;
};

// A decimal point and comma grouping, as in an English locale.
constexpr LenientCase kPointCases[] = {
    {"12.7", 12},
    {"-5", -5},
    {"5-", -5},
    {"--5", -5},
    {"-12.9", -12},
    {"abc", 0},
    {"", 0},
    {"-", 0},
    {".", 0},
    {".5", 0},
    {"5.", 5},
    {"1,234,567", 1234567},  // two separators after unifying: all removed
    {"1,234", 1},            // one separator: 1.234
    {"1.2.3", 123},
    {"1,2.3", 123},
    {" 42 ", 42},
    {"4a2", 42},
    {"$FF", 0},
    {"x-1y", -1},
    {"007", 7},
    {"2147483647", INT_MAX},
    {"2147483648", INT_MAX},  // beyond the range: saturates
    {"-2147483648", INT_MIN},
    {"-2147483649", INT_MIN},
    {"99999999999999999999999999999999", INT_MAX},
    {"-99999999999999999999999999999999.5", INT_MIN},
    {"0.99999999999999999999", 0},  // truncated exactly, not rounded through a float
};

TEST(LenientInt, PointDecimalCommaThousands) {
  for (const LenientCase& c : kPointCases) {
    EXPECT_EQ(LenientInt(c.text, ',', '.'), c.value) << "text '" << c.text << "'";
  }
}

// A decimal comma and point grouping, as in a German locale.
constexpr LenientCase kCommaCases[] = {
    {"12,7", 12},           {"12.7", 12},        // the thousands point becomes the decimal comma
    {"1.234.567", 1234567}, {"1.234,5", 12345},  // two separators after unifying
    {"-3,5", -3},
};

TEST(LenientInt, CommaDecimalPointThousands) {
  for (const LenientCase& c : kCommaCases) {
    EXPECT_EQ(LenientInt(c.text, '.', ','), c.value) << "text '" << c.text << "'";
  }
}

TEST(LenientInt, BlankThousandsSeparator) {
  EXPECT_EQ(LenientInt("1\xA0"
                       "234,5",
                       '\xA0', ','),
            12345);
  EXPECT_EQ(LenientInt("1 234,5", '\xA0', ','), 1234);
}

}  // namespace
}  // namespace vantrel
