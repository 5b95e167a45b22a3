/*
 * Checks the calendar and time-value arithmetic in date_time.h against fixed cases. It converts
 * day counts to dates and back, walks day by day across 400-year boundaries, and checks that
 * Compose turns seven numeric parts into a millisecond time value. It also checks TimeClip's range
 * and truncation, the fields Split returns, and local-time conversion against the C library. NaN
 * stands for an invalid time, and Compose, Split and Format are expected to carry it through
 * rather than fail.
 */
#include "core/player/date_time.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>

namespace vantrel::player::date {
namespace {

// One calendar date with its count of days from 1970-01-01; earlier days count negative, and year
// 0 is the year before year 1.
struct CivilCase {
  int64_t year;
  int month, day;
  int64_t days;
};

// Cases cover the epoch and its eve, and leap days in 2000 and 1600, which are divisible by 400.
// They cover 1900 and 2100, which are not leap years, and year 0 and negative years. They also
// cover the ends at ±100000000 days, which at 86400000 ms a day are ±8.64e15 ms.
const CivilCase kCivilCases[] = {
    {1970, 1, 1, 0},         {1969, 12, 31, -1},         {2000, 3, 1, 11017},
    {2000, 2, 29, 11016},    {1600, 2, 29, -135081},     {1, 1, 1, -719162},
    {0, 1, 1, -719528},      {-1, 12, 31, -719529},      {-1, 1, 1, -719893},
    {9999, 12, 31, 2932896}, {275760, 9, 13, 100000000}, {-271821, 4, 20, -100000000},
    {2100, 3, 1, 47541},     {1900, 3, 1, -25508},
};

// Each case is checked in both directions, so a failure shows whether DaysFromCivil or
// CivilFromDays disagrees; SCOPED_TRACE labels the failure with the year.
TEST(DateCivil, DaysFromCivilAndBack) {
  for (const CivilCase& c : kCivilCases) {
    SCOPED_TRACE(c.year);
    EXPECT_EQ(DaysFromCivil(c.year, c.month, c.day), c.days);
    Civil civil = CivilFromDays(c.days);
    EXPECT_EQ(civil.year, c.year);
    EXPECT_EQ(civil.month, c.month);
    EXPECT_EQ(civil.day, c.day);
  }
}

// Reference month length kept apart from the code under test except for IsLeapYear; month is
// 1-based, so January reads kLengths[0].
int DaysInMonth(int64_t year, int month) {
  static const int kLengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kLengths[month - 1];
}

// Walks day by day across 400-year era boundaries (positive and negative years): each day
// follows the previous one in the calendar.
TEST(DateCivil, ConsecutiveDaysFollowTheCalendar) {
  // Each span of 366 * 402 days is more than 400 years, so every walk crosses at least one year
  // divisible by 400, including one near the upper end of the range.
  for (int64_t startYear : {int64_t{-801}, int64_t{1599}, int64_t{275300}}) {
    int64_t first = DaysFromCivil(startYear, 1, 1);
    Civil expected{startYear, 1, 1};
    for (int64_t days = first; days < first + 366 * 402; ++days) {
      Civil civil = CivilFromDays(days);
      ASSERT_EQ(civil.year, expected.year) << days;
      ASSERT_EQ(civil.month, expected.month) << days;
      ASSERT_EQ(civil.day, expected.day) << days;
      // The round trip back to the same day count catches an inverse that drifts even when the
      // forward date is right.
      ASSERT_EQ(DaysFromCivil(civil.year, civil.month, civil.day), days);
      // Advance the expected date by hand, rolling day into month and month into year,
      // independently of CivilFromDays.
      if (++expected.day > DaysInMonth(expected.year, expected.month)) {
        expected.day = 1;
        if (++expected.month > 12) expected.month = 1, ++expected.year;
      }
    }
  }
}

// parts are year, month (0-based, since January 1970 is {1970, 0, 1}), day, hours, minutes,
// seconds and milliseconds in Compose's argument order. A NaN time means the result must be NaN.
struct ComposeCase {
  const char* name;
  double parts[7];
  double time;
};

const double kNaN = std::nan("");
const double kInf = INFINITY;

// Worked cases: month 14 of 2026 and month -10 of 2028 both land in March 2027, so the two give
// the same time. Day 0 of March 2027 is the last of February. In fractions_truncate every part
// drops its fraction, leaving 1970-01-01 plus 1 s and 2 ms = 1002. lowest and highest are exactly
// ±100000000 days.
const ComposeCase kComposeCases[] = {
    {"epoch", {1970, 0, 1, 0, 0, 0, 0}, 0},
    {"fields", {2026, 11, 13, 1, 16, 24, 500}, 1797124584500},
    {"month_overflow_rolls_year", {2026, 14, 31, 0, 0, 0, 0}, 1806451200000},
    {"negative_month", {2028, -10, 31, 0, 0, 0, 0}, 1806451200000},
    {"day_zero_is_last_of_previous_month", {2027, 2, 0, 0, 0, 0, 0}, 1803772800000},
    {"hours_overflow", {1970, 0, 1, 25, -1, 0, 0}, 86400000 + 3600000 - 60000},
    {"fractions_truncate", {1970.9, 0.9, 1.9, 0, 0, 1.5, 2.7}, 1002},
    {"year_minus_one", {-1, 0, 1, 0, 0, 0, 0}, -62198755200000},
    {"lowest", {-271821, 3, 20, 0, 0, 0, 0}, -8.64e15},
    {"highest", {275760, 8, 13, 0, 0, 0, 0}, 8.64e15},
    {"nan_part", {2000, kNaN, 1, 0, 0, 0, 0}, kNaN},
    {"infinite_part", {2000, 0, 1, 0, 0, 0, kInf}, kNaN},
    {"year_far_outside", {1e12, 0, 1, 0, 0, 0, 0}, kNaN},
};

class DateCompose : public ::testing::TestWithParam<ComposeCase> {};

TEST_P(DateCompose, GivesTimeValue) {
  const ComposeCase& c = GetParam();
  const double* p = c.parts;
  double time = Compose(p[0], p[1], p[2], p[3], p[4], p[5], p[6]);
  // NaN never compares equal to itself, so an expected NaN is checked with isnan instead of
  // EXPECT_EQ.
  if (std::isnan(c.time))
    EXPECT_TRUE(std::isnan(time)) << time;
  else
    EXPECT_EQ(time, c.time);
}

INSTANTIATE_TEST_SUITE_P(Date, DateCompose, ::testing::ValuesIn(kComposeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The range ±8.64e15 is inclusive; -1.9 truncates toward zero to -1, and -0.5 must come back as
// +0, not -0.
TEST(DateTimeClip, RangeAndTruncation) {
  EXPECT_EQ(TimeClip(8.64e15), 8.64e15);
  EXPECT_EQ(TimeClip(-8.64e15), -8.64e15);
  EXPECT_TRUE(std::isnan(TimeClip(8.64e15 + 1)));
  EXPECT_TRUE(std::isnan(TimeClip(-kInf)));
  EXPECT_EQ(TimeClip(-1.9), -1);
  EXPECT_FALSE(std::signbit(TimeClip(-0.5)));
}

TEST(DateSplit, FieldsOfNegativeAndInvalidTimes) {
  // Months are 0-based, so 11 is December; weekday uses tm_wday numbering (0 is Sunday, as
  // compared below), so 3 is Wednesday.
  Fields f = Split(-1);  // the last millisecond of 1969
  EXPECT_EQ(f.year, 1969);
  EXPECT_EQ(f.month, 11);
  EXPECT_EQ(f.date, 31);
  EXPECT_EQ(f.hours, 23);
  EXPECT_EQ(f.minutes, 59);
  EXPECT_EQ(f.seconds, 59);
  EXPECT_EQ(f.ms, 999);
  EXPECT_EQ(f.weekday, 3);
  EXPECT_EQ(Split(-8.64e15).weekday, 2);
  // An invalid time gives NaN in every field, weekday included, not zeros.
  Fields invalid = Split(kNaN);
  for (double part : {invalid.year, invalid.month, invalid.date, invalid.hours, invalid.minutes,
                      invalid.seconds, invalid.ms, invalid.weekday})
    EXPECT_TRUE(std::isnan(part));
}

// Whatever zone this machine has, local time inside the C library's range is the library's own.
TEST(DateLocal, MatchesTheLibraryInsideItsRange) {
  // All four times lie well inside the range of time_t and of the platform's localtime.
  for (double utc : {31536000000.0, 1000000000000.0, 1797124584500.0, 2114380800000.0}) {
    SCOPED_TRACE(utc);
    // Dividing by 1000 and truncating drops the milliseconds, which is why seconds and ms are not
    // compared below.
    auto seconds = static_cast<std::time_t>(utc / 1000);
    std::tm expected{};
#ifdef _WIN32
    // localtime_s takes its arguments in the other order and returns 0 on success, while
    // localtime_r returns a null pointer on failure.
    ASSERT_EQ(localtime_s(&expected, &seconds), 0);
#else
    ASSERT_NE(localtime_r(&seconds, &expected), nullptr);
#endif
    Fields local = Split(LocalFromUtc(utc));
    EXPECT_EQ(local.year, expected.tm_year + 1900);
    EXPECT_EQ(local.month, expected.tm_mon);
    EXPECT_EQ(local.date, expected.tm_mday);
    EXPECT_EQ(local.hours, expected.tm_hour);
    EXPECT_EQ(local.minutes, expected.tm_min);
    EXPECT_EQ(local.weekday, expected.tm_wday);
    // Converting to local time and back must return the exact UTC value for these instants.
    EXPECT_EQ(UtcFromLocal(LocalFromUtc(utc)), utc);
  }
}

TEST(DateFormat, InvalidDate) {
  // A NaN time formats as the literal text rather than as numbers.
  EXPECT_EQ(Format(kNaN), "Invalid Date");
}

}  // namespace
}  // namespace vantrel::player::date
