#pragma once
#include <cstdint>
#include <span>

namespace vantrel::player {

// Code points first, first + step, ... last all move by delta.
struct CaseRange {
  uint16_t first;
  uint16_t last;
  uint8_t step;
  int32_t delta;
};

// The player's case table (scripts/gen-case-map writes case_map_table.cpp): the simple
// mappings of the Basic Multilingual Plane from an old Unicode version, one unit to one unit.
// Characters outside the plane, and letters whose mapping needs more units (ß), stay.
std::span<const CaseRange> LowerCaseRanges();
std::span<const CaseRange> UpperCaseRanges();

uint16_t LowerCaseUnit(uint16_t unit);
uint16_t UpperCaseUnit(uint16_t unit);

// Version 5 movies hold single bytes: only mappings that stay within one byte apply.
uint16_t LowerCaseByte(uint16_t byte);
uint16_t UpperCaseByte(uint16_t byte);

}  // namespace vantrel::player
