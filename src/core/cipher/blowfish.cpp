/*
 * Holds Blowfish's key schedule and its block transforms. The constructor mixes the key into
 * copies of the pi tables, then rewrites every P and S entry with successive encryptions, so
 * Encrypt and Decrypt only see a finished schedule. The word forms change two 32-bit halves in
 * place; the block forms turn eight bytes into big-endian halves and back around them. The
 * destructor wipes both tables.
 */
#include "core/cipher/blowfish.h"

#include <stdexcept>
#include <utility>

#include "core/cipher/blowfish_pi.h"

namespace vantrel {
namespace {

constexpr std::size_t kMaxKeyBytes = 56;

std::uint32_t ReadBigEndian(const std::uint8_t* bytes) {
  // The first byte is the most significant: bytes 01 02 03 04 read as 0x01020304.
  return std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 |
         std::uint32_t{bytes[2]} << 8 | std::uint32_t{bytes[3]};
}

void WriteBigEndian(std::uint32_t value, std::uint8_t* bytes) {
  bytes[0] = static_cast<std::uint8_t>(value >> 24);
  bytes[1] = static_cast<std::uint8_t>(value >> 16);
  bytes[2] = static_cast<std::uint8_t>(value >> 8);
  bytes[3] = static_cast<std::uint8_t>(value);
}

}  // namespace

void WipeMemory(void* data, std::size_t size) {
  // Each store goes through a volatile pointer, so it is kept even when the memory is never read
  // again.
  volatile std::uint8_t* bytes = static_cast<volatile std::uint8_t*>(data);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = 0;
}

Blowfish::Blowfish(std::string_view key) : p_(kPiP), s_(kPiS) {
  if (key.empty() || key.size() > kMaxKeyBytes) {
    throw std::invalid_argument("Blowfish takes 1 to 56 key bytes");
  }
  std::size_t next = 0;
  // Key bytes are taken four at a time and wrap around. With the 3-byte key "abc", P[0] takes a,
  // b, c, a and P[1] takes b, c, a, b.
  for (std::uint32_t& entry : p_) {
    std::uint32_t word = 0;
    for (int i = 0; i < 4; ++i) {
      word = word << 8 | static_cast<std::uint8_t>(key[next]);
      next = (next + 1) % key.size();
    }
    entry ^= word;
  }
  std::uint32_t left = 0;
  std::uint32_t right = 0;
  // Starting from a zero block, each result replaces the next pair of entries and feeds the next
  // encryption, which already uses the entries changed so far. That is 9 encryptions for P and 512
  // for the S-boxes, and left and right carry over between the loops.
  for (std::size_t i = 0; i < p_.size(); i += 2) {
    Encrypt(left, right);
    p_[i] = left;
    p_[i + 1] = right;
  }
  for (auto& box : s_) {
    for (std::size_t i = 0; i < box.size(); i += 2) {
      Encrypt(left, right);
      box[i] = left;
      box[i + 1] = right;
    }
  }
}

Blowfish::~Blowfish() {
  WipeMemory(p_.data(), sizeof p_);
  WipeMemory(s_.data(), sizeof s_);
}

std::uint32_t Blowfish::Round(std::uint32_t half) const {
  // Each byte of the half, highest first, picks an entry from its own S-box; additions wrap modulo
  // 2^32.
  return ((s_[0][half >> 24] + s_[1][(half >> 16) & 0xFF]) ^ s_[2][(half >> 8) & 0xFF]) +
         s_[3][half & 0xFF];
}

void Blowfish::Encrypt(std::uint32_t& left, std::uint32_t& right) const {
  std::uint32_t l = left;
  std::uint32_t r = right;
  for (int i = 0; i < 16; i += 2) {
    l ^= p_[i];
    r ^= Round(l);
    r ^= p_[i + 1];
    l ^= Round(r);
  }
  // After the 16 rounds the halves swap places, and P[16] and P[17] are applied last.
  left = r ^ p_[17];
  right = l ^ p_[16];
}

void Blowfish::Decrypt(std::uint32_t& left, std::uint32_t& right) const {
  std::uint32_t l = left;
  std::uint32_t r = right;
  // P runs backwards, from 17 down to 2, with 1 and 0 at the end, which undoes Encrypt.
  for (int i = 17; i > 1; i -= 2) {
    l ^= p_[i];
    r ^= Round(l);
    r ^= p_[i - 1];
    l ^= Round(r);
  }
  left = r ^ p_[0];
  right = l ^ p_[1];
}

Blowfish::Block Blowfish::Encrypt(const Block& block) const {
  std::uint32_t left = ReadBigEndian(block.data());
  std::uint32_t right = ReadBigEndian(block.data() + 4);
  Encrypt(left, right);
  Block out;
  WriteBigEndian(left, out.data());
  WriteBigEndian(right, out.data() + 4);
  return out;
}

Blowfish::Block Blowfish::Decrypt(const Block& block) const {
  std::uint32_t left = ReadBigEndian(block.data());
  std::uint32_t right = ReadBigEndian(block.data() + 4);
  Decrypt(left, right);
  Block out;
  WriteBigEndian(left, out.data());
  WriteBigEndian(right, out.data() + 4);
  return out;
}

}  // namespace vantrel
