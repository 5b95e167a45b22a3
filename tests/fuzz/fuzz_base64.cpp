// The cipher commands decode whatever text a movie or a file hands them: any bytes must decode
// or be refused without reading outside them, and decoded bytes must encode and decode to
// themselves, and decrypt to as many bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/cipher/base64.h"
#include "core/cipher/passphrase_cipher.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto bytes = vantrel::Base64Decode(text);
  if (!bytes) return 0;
  if (bytes->size() > size / 4 * 3) std::abort();
  if (vantrel::Base64Decode(vantrel::Base64Encode(*bytes)) != bytes) std::abort();
  const auto plain = vantrel::DecryptWithPassphrase("fuzz", text);
  if (!plain || plain->size() != bytes->size()) std::abort();
  return 0;
}
