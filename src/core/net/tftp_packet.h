#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vantrel {

enum class TftpOpcode : std::uint16_t {
  kRead = 1,
  kWrite = 2,
  kData = 3,
  kAck = 4,
  kError = 5,
  kOptionAck = 6
};

// Error codes of TFTP error packets.
enum class TftpError : std::uint16_t {
  kUndefined = 0,
  kFileNotFound = 1,
  kAccessViolation = 2,
  kDiskFull = 3,
  kIllegalOperation = 4,
  kUnknownTransfer = 5,
  kFileExists = 6,
  kNoSuchUser = 7,
  kOptionRefused = 8
};

using TftpOptions = std::vector<std::pair<std::string, std::string>>;

// One decoded packet; the fields its opcode uses are set.
struct TftpPacket {
  TftpOpcode opcode = TftpOpcode::kError;
  std::string fileName;     // requests
  std::string mode;         // requests: "octet" or "netascii" (lower case as received)
  TftpOptions options;      // requests and option acknowledgements
  std::uint16_t block = 0;  // data and acknowledgements
  std::string data;         // data
  std::uint16_t errorCode = 0;
  std::string errorText;
};

std::string TftpRequest(TftpOpcode opcode, std::string_view fileName, std::string_view mode,
                        const TftpOptions& options);
std::string TftpData(std::uint16_t block, std::string_view data);
std::string TftpAck(std::uint16_t block);
std::string TftpErrorPacket(TftpError code, std::string_view text);
std::string TftpOptionAck(const TftpOptions& options);

// Nothing for a datagram that is no well-formed packet.
std::optional<TftpPacket> DecodeTftpPacket(std::string_view datagram);

// The value of an option by name (letter case ignored), if present.
std::optional<std::string> TftpOptionValue(const TftpOptions& options, std::string_view name);

// Netascii: line ends as CR LF and a lone CR as CR NUL, and back.
std::string ToNetascii(std::string_view text);
std::string FromNetascii(std::string_view text);

// A name asked of a file server as a path relative to the served folder, with backslashes;
// nothing for a name that could leave the folder or name something other than a file in it:
// absolute paths, drive letters and streams (any ":"), "..", components of dots and blanks only
// or ending in a dot or blank (the system drops those), device names, control characters.
std::optional<std::string> ServedRelativePath(std::string_view name);

}  // namespace vantrel
