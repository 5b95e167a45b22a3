#pragma once
#include <array>
#include <cstdint>
#include <string_view>

namespace vantrel {

using Sha1Digest = std::array<std::uint8_t, 20>;
using Sha256Digest = std::array<std::uint8_t, 32>;

// SHA-1 and SHA-256 (FIPS 180-4): the passphrase cipher's key and the MySQL login scrambles.
Sha1Digest Sha1(std::string_view bytes);
Sha256Digest Sha256(std::string_view bytes);

}  // namespace vantrel
