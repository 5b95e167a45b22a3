#pragma once
#include <cstdint>
#include <optional>

namespace vantrel {

// A local calendar time, fields as a person reads them (month and day from 1).
struct CalendarTime {
  int year = 0;
  int month = 0;
  int day = 0;
  int hour = 0;
  int minute = 0;
  int second = 0;

  bool operator==(const CalendarTime&) const = default;
};

// The DOS date-time form: the date in the high 16 bits (years since 1980 in 7 bits, month in 4,
// day in 5), the time in the low 16 (hours in 5, minutes in 6, seconds halved in 5). Years 1980
// to 2107 fit; other times give nothing. From 2044 on, the value's top bit is set.
std::optional<std::uint32_t> PackDosDateTime(const CalendarTime& time);
CalendarTime UnpackDosDateTime(std::uint32_t packed);

}  // namespace vantrel
