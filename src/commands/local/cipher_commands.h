#pragma once
#include "core/bridge/command_table.h"

namespace vantrel {

// Encrypting and decrypting texts and files with a passphrase (Blowfish, CFB-8, Base64).
void RegisterCipherCommands(CommandTable& table);

}  // namespace vantrel
