/*
 * Registers the four "Cipher" commands: two encrypt or decrypt a resolved text and store the
 * result in the variable named by the third argument, and two read a whole source file and write
 * the result to a target file. Both directions go through EncryptWithPassphrase and
 * DecryptWithPassphrase, and decryption failures become a Failure through Decrypt.
 */
#include "commands/local/cipher_commands.h"

#include <optional>
#include <string>
#include <utility>

#include "core/bridge/call.h"
#include "core/cipher/passphrase_cipher.h"
#include "core/failure.h"
#include "platform/files.h"

namespace vantrel {
namespace {

// An empty result from DecryptWithPassphrase is thrown as a Failure; any other result, even from a
// wrong passphrase, is passed on as it is.
std::string Decrypt(const std::string& passphrase, const std::string& text) {
  std::optional<std::string> plain = DecryptWithPassphrase(passphrase, text);
  if (!plain) throw Failure("The encrypted text is not valid Base64");
  return std::move(*plain);
}

void BlowfishEncrypt(Call& call) {
  const std::string passphrase = call.ResolveArg(1);
  const std::string plain = call.ResolveArg(2);
  // The third argument is taken as a variable name, not resolved.
  call.SetVariable(call.NameArg(3), EncryptWithPassphrase(passphrase, plain));
}

void BlowfishDecrypt(Call& call) {
  const std::string passphrase = call.ResolveArg(1);
  const std::string text = call.ResolveArg(2);
  call.SetVariable(call.NameArg(3), Decrypt(passphrase, text));
}

void BlowfishEncryptFile(Call& call) {
  const std::string passphrase = call.ResolveArg(1);
  // The source is read in full before the target is written, and the target receives Base64 text.
  const std::string plain = ReadFileText(call.ResolveArg(2));
  WriteFileText(call.ResolveArg(3), EncryptWithPassphrase(passphrase, plain));
}

void BlowfishDecryptFile(Call& call) {
  const std::string passphrase = call.ResolveArg(1);
  const std::string text = ReadFileText(call.ResolveArg(2));
  WriteFileText(call.ResolveArg(3), Decrypt(passphrase, text));
}

// Each entry gives the command name, the argument text, the result text, the description and the
// handler.
constexpr CommandEntry kCommands[] = {
    {"blowfishenc", "1 passphrase (resolved), 2 plain text (resolved), 3 name",
     "3: the encrypted text in Base64",
     "Encrypts with Blowfish in 8-bit CFB mode, keyed with the SHA-1 digest of the passphrase.",
     BlowfishEncrypt},
    {"blowfishdec", "1 passphrase (resolved), 2 encrypted text (resolved), 3 name",
     "3: the decrypted text",
     "Decrypts what blowfishenc wrote; a wrong passphrase gives other bytes, text that is not "
     "Base64 is an error.",
     BlowfishDecrypt},
    {"blowfishenc_file",
     "1 passphrase (resolved), 2 source file (resolved), 3 target file (resolved)", "",
     "Encrypts the whole source file and writes the Base64 text to the target file.",
     BlowfishEncryptFile},
    {"blowfishdec_file",
     "1 passphrase (resolved), 2 source file (resolved), 3 target file (resolved)", "",
     "Decrypts a file that blowfishenc_file wrote and writes the bytes to the target file.",
     BlowfishDecryptFile},
};

}  // namespace

void RegisterCipherCommands(CommandTable& table) {
  table.AddFamily("Cipher", kCommands);
}

}  // namespace vantrel
