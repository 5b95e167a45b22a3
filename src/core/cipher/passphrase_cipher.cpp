#include "core/cipher/passphrase_cipher.h"

#include <cstdint>

#include "core/cipher/base64.h"
#include "core/cipher/blowfish.h"
#include "core/cipher/sha.h"

namespace vantrel {
namespace {

enum class Direction { kEncrypt, kDecrypt };

// The shift register of CFB with 8-bit feedback: each byte is XORed with the first byte of the
// register's encryption, and the cipher byte is shifted in at the end. The register is kept as
// the cipher's two big-endian halves, so no byte shuffling is needed per step.
std::string RunCfb8(std::string_view passphrase, std::string_view input, Direction direction) {
  auto digest = Sha1(passphrase);
  const Blowfish cipher(
      std::string_view(reinterpret_cast<const char*>(digest.data()), digest.size()));
  WipeMemory(digest.data(), digest.size());

  std::uint32_t high = 0;
  std::uint32_t low = 0;
  cipher.Encrypt(high, low);
  std::string output(input.size(), '\0');
  for (std::size_t i = 0; i < input.size(); ++i) {
    std::uint32_t left = high;
    std::uint32_t right = low;
    cipher.Encrypt(left, right);
    const std::uint8_t in = static_cast<std::uint8_t>(input[i]);
    const std::uint8_t out = in ^ static_cast<std::uint8_t>(left >> 24);
    const std::uint8_t cipherByte = direction == Direction::kEncrypt ? out : in;
    high = high << 8 | low >> 24;
    low = low << 8 | cipherByte;
    output[i] = static_cast<char>(out);
  }
  return output;
}

}  // namespace

std::string EncryptCfb8(std::string_view passphrase, std::string_view plain) {
  return RunCfb8(passphrase, plain, Direction::kEncrypt);
}

std::string DecryptCfb8(std::string_view passphrase, std::string_view cipher) {
  return RunCfb8(passphrase, cipher, Direction::kDecrypt);
}

std::string EncryptWithPassphrase(std::string_view passphrase, std::string_view plain) {
  return Base64Encode(EncryptCfb8(passphrase, plain));
}

std::optional<std::string> DecryptWithPassphrase(std::string_view passphrase,
                                                 std::string_view text) {
  const std::optional<std::string> cipher = Base64Decode(text);
  if (!cipher) return std::nullopt;
  return DecryptCfb8(passphrase, *cipher);
}

}  // namespace vantrel
