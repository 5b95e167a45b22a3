/*
 * Checks Blowfish against published known-answer blocks in both directions, and checks that keys
 * of 1 to 56 bytes are accepted. Keys and blocks are written as hex, and FromHex turns them into
 * bytes.
 */
#include "core/cipher/blowfish.h"

#include <gtest/gtest.h>

#include <string>

namespace vantrel {
namespace {

std::string FromHex(std::string_view hex) {
  std::string bytes;
  // Reads two hex digits at a time; a trailing odd digit is ignored, and std::stoi throws on text
  // that is not hex.
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    bytes += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
  }
  return bytes;
}

Blowfish::Block BlockFromHex(std::string_view hex) {
  const std::string bytes = FromHex(hex);
  Blowfish::Block block;
  // Copies the bytes into the block, so each block string here holds exactly 16 hex digits, one
  // 64-bit Blowfish block.
  std::copy(bytes.begin(), bytes.end(), block.begin());
  return block;
}

struct KnownAnswer {
  const char* key;
  const char* plain;
  const char* cipher;
};

// Published Blowfish test vectors (8-byte keys, and one longer key).
constexpr KnownAnswer kKnownAnswers[] = {
    {"0000000000000000", "0000000000000000", "4EF997456198DD78"},
    {"FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "51866FD5B85ECB8A"},
    {"3000000000000000", "1000000000000001", "7D856F9A613063F2"},
    {"1111111111111111", "1111111111111111", "2466DD878B963C9D"},
    {"0123456789ABCDEF", "1111111111111111", "61F9C3802281B096"},
    {"FEDCBA9876543210", "0123456789ABCDEF", "0ACEAB0FC6A0A28D"},
    {"F0E1D2C3B4A5968778695A4B3C2D1E0F0011223344556677", "FEDCBA9876543210", "05044B62FA52D080"},
};

TEST(Blowfish, EncryptsAndDecryptsKnownBlocks) {
  for (const KnownAnswer& known : kKnownAnswers) {
    // One cipher object per key serves both directions, so Decrypt must invert Encrypt with the
    // same key schedule.
    const Blowfish cipher(FromHex(known.key));
    EXPECT_EQ(cipher.Encrypt(BlockFromHex(known.plain)), BlockFromHex(known.cipher))
        << "key " << known.key;
    EXPECT_EQ(cipher.Decrypt(BlockFromHex(known.cipher)), BlockFromHex(known.plain))
        << "key " << known.key;
  }
}

TEST(Blowfish, RefusesEmptyAndOverlongKeys) {
  EXPECT_THROW(Blowfish(""), std::invalid_argument);
  // 57 bytes is refused while 56 is accepted, which pins the upper key bound; an empty key is
  // refused too.
  EXPECT_THROW(Blowfish(std::string(57, 'k')), std::invalid_argument);
  EXPECT_NO_THROW(Blowfish(std::string(56, 'k')));
}

}  // namespace
}  // namespace vantrel
