#pragma once
#include <array>
#include <cstdint>
#include <string_view>

#include "core/cipher/sha1.h"

namespace vantrel {

using Sha1Digest = std::array<std::uint8_t, 20>;
using Sha256Digest = std::array<std::uint8_t, 32>;

// The digests the MySQL login scrambles are made of (FIPS 180-4); SHA-1 is the cipher's.
Sha256Digest Sha256(std::string_view bytes);

}  // namespace vantrel
