#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace vantrel {

// The cipher of the Blowfish commands: Blowfish keyed with the 20-byte SHA-1 digest of the
// passphrase, in CFB mode with 8-bit feedback and the encryption of eight zero bytes as the
// initial vector; the cipher bytes travel as Base64. Any text is accepted as a passphrase.

// The Base64 text of the encrypted bytes (as many cipher bytes as plain bytes).
std::string EncryptWithPassphrase(std::string_view passphrase, std::string_view plain);

// The decrypted bytes of a Base64 text; nothing when the text is not Base64. A wrong passphrase
// gives wrong bytes, not nothing.
std::optional<std::string> DecryptWithPassphrase(std::string_view passphrase,
                                                 std::string_view text);

// The CFB-8 steps alone, on raw bytes.
std::string EncryptCfb8(std::string_view passphrase, std::string_view plain);
std::string DecryptCfb8(std::string_view passphrase, std::string_view cipher);

}  // namespace vantrel
