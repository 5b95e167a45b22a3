#pragma once
#include <array>
#include <cstdint>

namespace vantrel {

// Blowfish's initial P-array and S-boxes: the fractional hexadecimal digits of pi in order.
extern const std::array<std::uint32_t, 18> kPiP;
extern const std::array<std::array<std::uint32_t, 256>, 4> kPiS;

}  // namespace vantrel
