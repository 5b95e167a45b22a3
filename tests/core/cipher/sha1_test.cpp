/*
 * Checks Sha1 against reference digests, including message lengths at the edges of its padding.
 * Hex turns each digest into lowercase hex for comparison.
 */
#include "core/cipher/sha.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace vantrel {
namespace {

std::string Hex(const std::array<std::uint8_t, 20>& digest) {
  std::string hex;
  // Three chars hold two lowercase hex digits and the terminating null that snprintf writes.
  char pair[3];
  for (std::uint8_t byte : digest) {
    std::snprintf(pair, sizeof pair, "%02x", byte);
    hex += pair;
  }
  return hex;
}

struct Case {
  std::string message;
  const char* digest;
};

// The FIPS 180 examples, and lengths at the padding's edges (digests from Python's hashlib).
TEST(Sha1, DigestsMatchReferenceValues) {
  // With the 0x80 byte and the 8-byte length, 55 bytes still fit in one 64-byte block and 56 need
  // a second. 64 bytes fill a block, so padding takes a whole extra one.
  const Case cases[] = {
      {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
      {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
      {std::string(55, 'x'), "cef734ba81a024479e09eb5a75b6ddae62e6abf1"},
      {std::string(56, 'x'), "901305367c259952f4e7af8323f480d59f81335b"},
      {std::string(64, 'x'), "bb2fa3ee7afb9f54c6dfb5d021f14b1ffe40c163"},
      {std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Hex(Sha1(c.message)), c.digest) << c.message.size() << " bytes";
  }
}

}  // namespace
}  // namespace vantrel
