// Date components come from movies unchecked: any seven numbers must compose without undefined
// behaviour, and every valid result must split into components that compose back to it.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/player/date_time.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace date = vantrel::player::date;
  double parts[7] = {1970, 0, 1, 0, 0, 0, 0};
  for (std::size_t i = 0; i < 7 && (i + 1) * sizeof(double) <= size; ++i)
    std::memcpy(&parts[i], data + i * sizeof(double), sizeof(double));
  double utc = date::TimeClip(
      date::Compose(parts[0], parts[1], parts[2], parts[3], parts[4], parts[5], parts[6]));
  double local = date::TimeClip(date::UtcFromLocal(
      date::Compose(parts[0], parts[1], parts[2], parts[3], parts[4], parts[5], parts[6])));
  for (double time : {utc, local}) {
    if (date::Format(time).empty()) std::abort();
    if (std::isnan(time)) continue;
    date::Fields f = date::Split(time);
    if (date::Compose(f.year, f.month, f.date, f.hours, f.minutes, f.seconds, f.ms) != time)
      std::abort();
    if (f.month < 0 || f.month > 11 || f.date < 1 || f.date > 31 || f.weekday < 0 || f.weekday > 6)
      std::abort();
  }
  return 0;
}
