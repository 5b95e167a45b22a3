/*
 * Checks the passphrase cipher. EncryptWithPassphrase turns text into Base64 of as many cipher
 * bytes as plain bytes, and DecryptWithPassphrase reverses it. Decryption yields std::nullopt only
 * when the text is not Base64.
 */
#include "core/cipher/passphrase_cipher.h"

#include <gtest/gtest.h>

#include <string>

#include "core/cipher/base64.h"

namespace vantrel {
namespace {

TEST(PassphraseCipher, EmptyTextGivesEmptyText) {
  EXPECT_EQ(EncryptWithPassphrase("secret", ""), "");
  EXPECT_EQ(DecryptWithPassphrase("secret", ""), "");
}

TEST(PassphraseCipher, RoundTripsAnyBytesWithTheSamePassphrase) {
  // The empty passphrase round-trips like any other.
  const std::string passphrases[] = {"", "secret", std::string(100, 'p'), "\xe4\xf6\xfc"};
  const std::string texts[] = {"a", "Hello, world", std::string("\0\r\n\xff", 4),
                               std::string(1000, 'z')};
  for (const std::string& passphrase : passphrases) {
    for (const std::string& text : texts) {
      const std::string encrypted = EncryptWithPassphrase(passphrase, text);
      // No header or padding is added: 14 plain bytes give 4 * ((14 + 2) / 3) = 20 characters.
      EXPECT_EQ(encrypted.size(), 4 * ((text.size() + 2) / 3));
      EXPECT_EQ(DecryptWithPassphrase(passphrase, encrypted), text);
    }
  }
}

TEST(PassphraseCipher, CipherBytesAreAsManyAsPlainBytesAndDependOnEveryEarlierByte) {
  const std::string a = EncryptCfb8("key", "AAAAAAAAAAAAAAAA");
  const std::string b = EncryptCfb8("key", "AAAABAAAAAAAAAAA");
  ASSERT_EQ(a.size(), 16u);
  EXPECT_EQ(a.substr(0, 4), b.substr(0, 4));
  // Changing byte 4 leaves cipher bytes 0 to 3 unchanged and changes every later suffix, as CFB8
  // feeds each cipher byte into the next.
  for (std::size_t i = 4; i < a.size(); ++i) EXPECT_NE(a.substr(i), b.substr(i)) << i;
}

TEST(PassphraseCipher, WrongPassphraseGivesOtherBytesNotAFailure) {
  const std::string encrypted = EncryptWithPassphrase("right", "the plain text");
  // Nothing verifies the passphrase, so the wrong one still decodes to 14 bytes.
  const auto decrypted = DecryptWithPassphrase("wrong", encrypted);
  ASSERT_TRUE(decrypted.has_value());
  EXPECT_EQ(decrypted->size(), 14u);
  EXPECT_NE(*decrypted, "the plain text");
}

TEST(PassphraseCipher, TextThatIsNotBase64GivesNothing) {
  EXPECT_EQ(DecryptWithPassphrase("key", "not base64!"), std::nullopt);
  // "abc" is a short last group, so it is refused like text outside the alphabet.
  EXPECT_EQ(DecryptWithPassphrase("key", "abc"), std::nullopt);
}

}  // namespace
}  // namespace vantrel
