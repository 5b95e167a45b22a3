#pragma once
#include <cstdint>
#include <string>

// Calendar arithmetic on time values: milliseconds since 1970-01-01 UTC, NaN for an invalid
// date, valid within +-8.64e15 ms (some 273,000 years either side of 1970).
namespace vantrel::player::date {

constexpr double kMsPerDay = 86400000;
constexpr double kMaxTime = 8.64e15;

struct Civil {
  int64_t year;
  int month;  // 1..12
  int day;    // 1..31
};

// Days from 1970-01-01 to the given proleptic Gregorian date, and back.
int64_t DaysFromCivil(int64_t year, int month, int day);
Civil CivilFromDays(int64_t days);
bool IsLeapYear(int64_t year);

// The components of a time value; all NaN for NaN.
struct Fields {
  double year, month, date, hours, minutes, seconds, ms;  // month from 0
  double weekday;                                         // 0 = Sunday
};
Fields Split(double time);

// Time value from components (month from 0; each truncated toward zero, any may overflow into
// the next larger one). NaN when one is not finite. No clipping.
double Compose(double year, double month, double date, double hours, double minutes, double seconds,
               double ms);
// NaN outside the valid range, else the value truncated to whole milliseconds.
double TimeClip(double time);

// Local time: the offset (ms, east positive) the C library's local time zone has at a UTC
// instant. Instants outside 1971..2037 use a year of the same length starting on the same
// weekday inside that range, so every C library gives the same answer.
double LocalOffset(double utc);
double LocalFromUtc(double utc);
double UtcFromLocal(double local);

double Now();
// "Sun Dec 13 01:16:24 GMT+0100 2026" in local time, "Invalid Date" for NaN.
std::string Format(double utc);

}  // namespace vantrel::player::date
