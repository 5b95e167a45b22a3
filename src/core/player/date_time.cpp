/*
 * Date arithmetic on milliseconds since 1970-01-01 UTC, held as doubles. DaysFromCivil and
 * CivilFromDays convert between day counts and calendar dates. Split and Compose build on them to
 * break a time into fields and put fields back together. Local time comes from the C library for
 * years 1971 to 2037; other years borrow the offset of an equivalent year. Format prints the local
 * fields and offset, for example "Thu Jan 1 00:00:00 GMT+0000 1970" at time 0 in a zone with no
 * offset.
 */
#include "core/player/date_time.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <limits>

namespace vantrel::player::date {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kMsPerHour = 3600000;
constexpr double kMsPerMinute = 60000;
// Years and months far beyond the range are refused before they lose precision.
constexpr double kMaxYears = 1e9;
constexpr int64_t kFirstDirectYear = 1971;
constexpr int64_t kLastDirectYear = 2037;
// A span of 28 years without a skipped leap day holds every kind of year (length and weekday
// of January 1) at least once.
constexpr int64_t kFirstEquivalentYear = 2010;

// Rounds toward negative infinity. Example: FloorDiv(-1, 400) is -1, where plain division gives 0.
int64_t FloorDiv(int64_t a, int64_t b) {
  return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

// 0 is Sunday. Example: day 0 gives 4, day -1 gives 3.
int Weekday(int64_t days) {
  return static_cast<int>(((days + 4) % 7 + 7) % 7);  // 1970-01-01 was a Thursday
}

// Matches leap status and the weekday of January 1. Example: 1970, not leap and starting on
// Thursday, maps to 2015.
int64_t EquivalentYear(int64_t year) {
  bool leap = IsLeapYear(year);
  int weekday = Weekday(DaysFromCivil(year, 1, 1));
  for (int64_t candidate = kFirstEquivalentYear; candidate <= kLastDirectYear; ++candidate)
    if (IsLeapYear(candidate) == leap && Weekday(DaysFromCivil(candidate, 1, 1)) == weekday)
      return candidate;
  return kFirstEquivalentYear;
}

bool LocalTm(std::time_t seconds, std::tm& out) {
#ifdef _WIN32
  return localtime_s(&out, &seconds) == 0;
#else
  return localtime_r(&seconds, &out) != nullptr;
#endif
}

}  // namespace

bool IsLeapYear(int64_t year) {
  return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

// Counts in 400-year eras starting on March 1, so the leap day ends each era's year.
int64_t DaysFromCivil(int64_t year, int month, int day) {
  year -= month <= 2;
  int64_t era = FloorDiv(year, 400);
  int64_t yearOfEra = year - era * 400;
  int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

Civil CivilFromDays(int64_t days) {
  days += 719468;
  int64_t era = FloorDiv(days, 146097);
  int64_t dayOfEra = days - era * 146097;
  int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  int64_t monthFromMarch = (5 * dayOfYear + 2) / 153;
  int day = static_cast<int>(dayOfYear - (153 * monthFromMarch + 2) / 5 + 1);
  int month = static_cast<int>(monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9);
  // January and February belong to the era year that began the March before, so their calendar
  // year is one more.
  return {yearOfEra + era * 400 + (month <= 2), month, day};
}

// The floor puts negative times in the day before. Example: -1 gives 1969-12-31 23:59:59.999.
// Month is from 0 and weekday from Sunday as 0.
Fields Split(double time) {
  if (!std::isfinite(time)) return {kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN};
  double dayNumber = std::floor(time / kMsPerDay);
  double inDay = time - dayNumber * kMsPerDay;
  auto days = static_cast<int64_t>(dayNumber);
  Civil civil = CivilFromDays(days);
  return {static_cast<double>(civil.year),
          static_cast<double>(civil.month - 1),
          static_cast<double>(civil.day),
          std::floor(inDay / kMsPerHour),
          std::floor(std::fmod(inDay, kMsPerHour) / kMsPerMinute),
          std::floor(std::fmod(inDay, kMsPerMinute) / 1000),
          std::fmod(inDay, 1000),
          static_cast<double>(Weekday(days))};
}

// Months outside 0..11 carry into the year, so year 2000 month 13 is February 2001 and month -1 is
// December of the year before. Date, hours and the rest are added as they are, so date 0 is the
// last day of the month before.
double Compose(double year, double month, double date, double hours, double minutes, double seconds,
               double ms) {
  for (double part : {year, month, date, hours, minutes, seconds, ms})
    if (!std::isfinite(part)) return kNaN;
  year = std::trunc(year);
  month = std::trunc(month);
  if (std::fabs(year) > kMaxYears || std::fabs(month) > kMaxYears * 12) return kNaN;
  double monthInYear = std::fmod(month, 12);
  if (monthInYear < 0) monthInYear += 12;
  double wholeYear = year + (month - monthInYear) / 12;
  double day = static_cast<double>(DaysFromCivil(static_cast<int64_t>(wholeYear),
                                                 static_cast<int>(monthInYear) + 1, 1)) +
               std::trunc(date) - 1;
  double time = std::trunc(hours) * kMsPerHour + std::trunc(minutes) * kMsPerMinute +
                std::trunc(seconds) * 1000 + std::trunc(ms);
  return day * kMsPerDay + time;
}

double TimeClip(double time) {
  if (!std::isfinite(time) || std::fabs(time) > kMaxTime) return kNaN;
  // Adding 0.0 turns -0 into +0.
  return std::trunc(time) + 0.0;
}

// Local time minus UTC in milliseconds; 0 when the C library fails or the time lies out of range.
double LocalOffset(double utc) {
  // Far outside the range the result is invalid whatever the offset.
  if (!std::isfinite(utc) || std::fabs(utc) > kMaxTime + kMsPerDay) return 0;
  auto days = static_cast<int64_t>(std::floor(utc / kMsPerDay));
  int64_t year = CivilFromDays(days).year;
  double probe = utc;
  // The probe moves by whole days to the same date in the equivalent year, so the time of day and
  // the weekday stay.
  if (year < kFirstDirectYear || year > kLastDirectYear) {
    int64_t equivalent = EquivalentYear(year);
    probe += static_cast<double>(DaysFromCivil(equivalent, 1, 1) - DaysFromCivil(year, 1, 1)) *
             kMsPerDay;
  }
  auto seconds = static_cast<std::time_t>(std::floor(probe / 1000));
  std::tm local{};
  if (!LocalTm(seconds, local)) return 0;
  // The local broken-down time is counted as if it were UTC; its difference from the real seconds
  // is the offset. Example: 01:00 local at 00:00 UTC gives 3600000.
  int64_t localSeconds =
      DaysFromCivil(local.tm_year + 1900LL, local.tm_mon + 1, local.tm_mday) * 86400 +
      local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
  return static_cast<double>(localSeconds - static_cast<int64_t>(seconds)) * 1000;
}

double LocalFromUtc(double utc) {
  return utc + LocalOffset(utc);
}

// The offset in force an offset-width before the wall time, then at the instant that gives; a
// wall time that a change skips moves forward by the change.
double UtcFromLocal(double local) {
  if (!std::isfinite(local)) return kNaN;
  return local - LocalOffset(local - LocalOffset(local));
}

double Now() {
  auto since = std::chrono::system_clock::now().time_since_epoch();
  return static_cast<double>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

std::string Format(double utc) {
  if (std::isnan(utc)) return "Invalid Date";
  static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  double offset = LocalOffset(utc);
  Fields f = Split(utc + offset);
  // The offset is cut to whole minutes toward zero and printed as a sign with hours and minutes.
  // Example: -330 minutes prints GMT-0530.
  auto offsetMinutes = static_cast<long long>(std::trunc(offset / kMsPerMinute));
  long long absMinutes = offsetMinutes < 0 ? -offsetMinutes : offsetMinutes;
  char buffer[96];
  std::snprintf(buffer, sizeof buffer, "%s %s %d %02d:%02d:%02d GMT%c%02lld%02lld %lld",
                kDays[static_cast<int>(f.weekday)], kMonths[static_cast<int>(f.month)],
                static_cast<int>(f.date), static_cast<int>(f.hours), static_cast<int>(f.minutes),
                static_cast<int>(f.seconds), offsetMinutes < 0 ? '-' : '+', absMinutes / 60,
                absMinutes % 60, static_cast<long long>(f.year));
  return buffer;
}

}  // namespace vantrel::player::date
