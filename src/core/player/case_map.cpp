/*
 * Maps UTF-16 units to lower or upper case through sorted CaseRange tables, using a binary search
 * on each range's last unit. A unit maps only if it lies within a range and sits a whole number of
 * steps from the range's first unit. The byte variants fall back to the input when the mapped unit
 * would leave the 0–0xFF range.
 */
#include "core/player/case_map.h"

#include <algorithm>

namespace vantrel::player {
namespace {

uint16_t Map(std::span<const CaseRange> ranges, uint16_t unit) {
  auto range = std::lower_bound(ranges.begin(), ranges.end(), unit,
                                [](const CaseRange& r, uint16_t u) { return r.last < u; });
  if (range == ranges.end() || unit < range->first) return unit;
  // With step 2, only units at even offsets from first map, and the units in between are returned
  // unchanged.
  if ((unit - range->first) % range->step != 0) return unit;
  return static_cast<uint16_t>(unit + range->delta);
}

uint16_t WithinByte(uint16_t byte, uint16_t mapped) {
  return mapped < 0x100 ? mapped : byte;
}

}  // namespace

uint16_t LowerCaseUnit(uint16_t unit) {
  return Map(LowerCaseRanges(), unit);
}

uint16_t UpperCaseUnit(uint16_t unit) {
  return Map(UpperCaseRanges(), unit);
}

uint16_t LowerCaseByte(uint16_t byte) {
  return WithinByte(byte, LowerCaseUnit(byte));
}

uint16_t UpperCaseByte(uint16_t byte) {
  return WithinByte(byte, UpperCaseUnit(byte));
}

}  // namespace vantrel::player
