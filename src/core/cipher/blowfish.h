#pragma once
#include <array>
#include <cstdint>
#include <string_view>

namespace vantrel {

// The Blowfish block cipher (64-bit blocks, big-endian halves) keyed with 1 to 56 key bytes.
// The key schedule is wiped when the object ends.
class Blowfish {
 public:
  using Block = std::array<std::uint8_t, 8>;

  explicit Blowfish(std::string_view key);
  ~Blowfish();
  Blowfish(const Blowfish&) = delete;
  Blowfish& operator=(const Blowfish&) = delete;

  void Encrypt(std::uint32_t& left, std::uint32_t& right) const;
  void Decrypt(std::uint32_t& left, std::uint32_t& right) const;
  Block Encrypt(const Block& block) const;
  Block Decrypt(const Block& block) const;

 private:
  std::uint32_t Round(std::uint32_t half) const;

  std::array<std::uint32_t, 18> p_;
  std::array<std::array<std::uint32_t, 256>, 4> s_;
};

// Overwrites memory in a way the compiler may not leave out as a dead store.
void WipeMemory(void* data, std::size_t size);

}  // namespace vantrel
