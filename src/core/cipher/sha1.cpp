/*
 * Computes SHA-1 over a whole byte string in one call. Sha1 feeds each full 64-byte block to a
 * Sha1State, then builds the padded tail in a buffer of one or two blocks and feeds that too.
 * Finally it reads the five state words out as the digest. AddBlock must see blocks in message
 * order, because each call adds its result into the running words.
 */
#include "core/cipher/sha1.h"

#include <cstring>

namespace vantrel {
namespace {

constexpr std::size_t kBlockBytes = 64;

std::uint32_t RotateLeft(std::uint32_t value, int bits) {
  return value << bits | value >> (32 - bits);
}

class Sha1State {
 public:
  void AddBlock(const std::uint8_t* block) {
    std::uint32_t w[80];
    for (int i = 0; i < 16; ++i) {
      // Block bytes are read as big-endian words.
      w[i] = std::uint32_t{block[4 * i]} << 24 | std::uint32_t{block[4 * i + 1]} << 16 |
             std::uint32_t{block[4 * i + 2]} << 8 | std::uint32_t{block[4 * i + 3]};
    }
    // The 16 block words are stretched to 80; each new word is four earlier words XORed and
    // rotated left by one bit.
    for (int i = 16; i < 80; ++i) w[i] = RotateLeft(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
    std::uint32_t a = h_[0], b = h_[1], c = h_[2], d = h_[3], e = h_[4];
    for (int i = 0; i < 80; ++i) {
      std::uint32_t f, k;
      if (i < 20) {
        f = (b & c) | (~b & d);
        k = 0x5A827999;
      } else if (i < 40) {
        f = b ^ c ^ d;
        k = 0x6ED9EBA1;
      } else if (i < 60) {
        f = (b & c) | (b & d) | (c & d);
        k = 0x8F1BBCDC;
      } else {
        f = b ^ c ^ d;
        k = 0xCA62C1D6;
      }
      // The round constant and mixing function change every 20 steps, and the five words then
      // rotate one place.
      const std::uint32_t next = RotateLeft(a, 5) + f + e + k + w[i];
      e = d;
      d = c;
      c = RotateLeft(b, 30);
      b = a;
      a = next;
    }
    h_[0] += a;
    h_[1] += b;
    h_[2] += c;
    h_[3] += d;
    h_[4] += e;
  }

  std::array<std::uint8_t, 20> Digest() const {
    std::array<std::uint8_t, 20> digest;
    // Byte i comes from word i / 4, most significant byte first.
    for (int i = 0; i < 20; ++i)
      digest[i] = static_cast<std::uint8_t>(h_[i / 4] >> (24 - 8 * (i % 4)));
    return digest;
  }

 private:
  std::uint32_t h_[5] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
};

}  // namespace

std::array<std::uint8_t, 20> Sha1(std::string_view bytes) {
  Sha1State state;
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  // This rounds the size down to a multiple of 64: 130 bytes give 128 whole bytes and a 2-byte
  // rest.
  std::size_t whole = bytes.size() / kBlockBytes * kBlockBytes;
  for (std::size_t i = 0; i < whole; i += kBlockBytes) state.AddBlock(data + i);

  // The tail, a 1 bit, zeros, and the message length in bits as a 64-bit big-endian number.
  std::uint8_t tail[2 * kBlockBytes] = {};
  const std::size_t rest = bytes.size() - whole;
  if (rest) std::memcpy(tail, data + whole, rest);
  tail[rest] = 0x80;
  // The rest needs room for the 0x80 byte and 8 length bytes. A 55-byte rest fits in one block; a
  // 56-byte rest needs a second block, with the length at its end.
  const std::size_t tailBytes = rest + 1 + 8 <= kBlockBytes ? kBlockBytes : 2 * kBlockBytes;
  const std::uint64_t bits = static_cast<std::uint64_t>(bytes.size()) * 8;
  // The lowest byte of the bit count goes at the very end of the tail.
  for (int i = 0; i < 8; ++i) tail[tailBytes - 1 - i] = static_cast<std::uint8_t>(bits >> (8 * i));
  for (std::size_t i = 0; i < tailBytes; i += kBlockBytes) state.AddBlock(tail + i);
  return state.Digest();
}

}  // namespace vantrel
