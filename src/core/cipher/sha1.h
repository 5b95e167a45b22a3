#pragma once
#include <array>
#include <cstdint>
#include <string_view>

namespace vantrel {

// The SHA-1 digest of the bytes.
std::array<std::uint8_t, 20> Sha1(std::string_view bytes);

}  // namespace vantrel
