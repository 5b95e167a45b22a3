#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/data/result_set.h"
#include "core/failure.h"

namespace vantrel {

namespace mysql_caps {
inline constexpr std::uint32_t kLongPassword = 0x1;
inline constexpr std::uint32_t kLongFlag = 0x4;
inline constexpr std::uint32_t kCompress = 0x20;
inline constexpr std::uint32_t kProtocol41 = 0x200;
inline constexpr std::uint32_t kTransactions = 0x2000;
inline constexpr std::uint32_t kSecureConnection = 0x8000;
inline constexpr std::uint32_t kPluginAuth = 0x80000;
}  // namespace mysql_caps

inline constexpr std::string_view kNativePassword = "mysql_native_password";
inline constexpr std::string_view kCachingSha2Password = "caching_sha2_password";
// utf8mb4_general_ci: texts cross the wire as UTF-8.
inline constexpr std::uint8_t kUtf8mb4 = 45;
inline constexpr std::uint16_t kBinaryCharset = 63;

// An error the server sent (ERR packet): its text, which the client keeps as its last error.
class MysqlServerError : public Failure {
 public:
  MysqlServerError(std::uint16_t code, std::string message)
      : Failure(std::move(message)), code_(code) {}
  std::uint16_t Code() const { return code_; }

 private:
  std::uint16_t code_;
};

struct Handshake {
  std::string serverVersion;
  std::uint32_t capabilities = 0;
  std::string scramble;  // the 20 bytes the password is scrambled with
  std::string authPlugin;
};

struct OkPacket {
  std::uint64_t affectedRows = 0;
  std::uint64_t lastInsertId = 0;
};

struct ColumnDefinition {
  std::string name;
  std::uint16_t charset = 0;
};

Handshake ParseHandshake(std::string_view payload);
// Throws MysqlServerError for an ERR packet, MysqlProtocolError for anything but OK.
OkPacket ParseOk(std::string_view payload);
[[noreturn]] void ThrowServerError(std::string_view payload);
bool IsErr(std::string_view payload);
bool IsEof(std::string_view payload);  // the end-of-rows marker (0xFE, shorter than 9 bytes)
ColumnDefinition ParseColumnDefinition(std::string_view payload);
std::vector<Cell> ParseTextRow(std::string_view payload, std::size_t columns);

// The login scrambles: what the client proves it knows the password with.
std::string NativePasswordScramble(std::string_view password, std::string_view scramble);
std::string CachingSha2Scramble(std::string_view password, std::string_view scramble);
std::string ScrambleFor(std::string_view plugin, std::string_view password,
                        std::string_view scramble);

struct LoginRequest {
  std::string user;
  std::string password;
  bool compress = false;
};
// HandshakeResponse41 for the server's handshake (compression only when the server offers it).
std::string HandshakeResponse(const Handshake& handshake, const LoginRequest& login);

}  // namespace vantrel
