/*
 * Packs and unpacks the DOS date-time form with shifts and masks. Only the year is checked; the
 * other fields are shifted in as given.
 */
#include "core/files/dos_date_time.h"

namespace vantrel {

std::optional<std::uint32_t> PackDosDateTime(const CalendarTime& time) {
  // Take 2024-03-15 13:45:31. The date packs as 44<<9 | 3<<5 | 15 = 22639, and the time as 13<<11
  // | 45<<5 | 15 = 28079.
  if (time.year < 1980 || time.year > 2107) return std::nullopt;
  const std::uint32_t date = static_cast<std::uint32_t>(time.year - 1980) << 9 |
                             static_cast<std::uint32_t>(time.month) << 5 |
                             static_cast<std::uint32_t>(time.day);
  const std::uint32_t clock = static_cast<std::uint32_t>(time.hour) << 11 |
                              static_cast<std::uint32_t>(time.minute) << 5 |
                              static_cast<std::uint32_t>(time.second / 2);
  return date << 16 | clock;
}

CalendarTime UnpackDosDateTime(std::uint32_t packed) {
  const std::uint32_t date = packed >> 16;
  const std::uint32_t clock = packed & 0xFFFF;
  CalendarTime time;
  time.year = static_cast<int>(date >> 9) + 1980;
  time.month = static_cast<int>((date >> 5) & 0x0F);
  time.day = static_cast<int>(date & 0x1F);
  time.hour = static_cast<int>(clock >> 11);
  time.minute = static_cast<int>((clock >> 5) & 0x3F);
  // Halving drops the odd second: 31 packs as 15 and unpacks as 30.
  time.second = static_cast<int>(clock & 0x1F) * 2;
  return time;
}

}  // namespace vantrel
