#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vantrel {

// A data connection's end as a PASV or EPSV reply gives it. An EPSV reply names no address:
// the host is then empty and the control connection's peer is meant.
struct FtpEndpoint {
  std::string host;
  int port = 0;
};

// "227 Entering Passive Mode (h1,h2,h3,h4,p1,p2)": the first six numbers of the reply text.
std::optional<FtpEndpoint> ParsePasvReply(std::string_view text);
// "229 Entering Extended Passive Mode (|||port|)", with any delimiter character.
std::optional<FtpEndpoint> ParseEpsvReply(std::string_view text);
// The argument of PORT: "h1,h2,h3,h4,p1,p2".
std::string PortArgument(const std::array<std::uint8_t, 4>& address, int port);
// The folder of a 257 reply: the text between the first double quote and its partner, a
// doubled quote standing for one.
std::optional<std::string> ParseDirectoryReply(std::string_view text);
// The size of a "213 size" reply; nothing when the text is not a plain number.
std::optional<std::int64_t> ParseSizeReply(std::string_view text);
// A file's modification time in UTC, as an MDTM reply gives it.
struct FtpTime {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};
// The time of a "213 YYYYMMDDHHMMSS[.fraction]" reply text; nothing for another form or a date
// that cannot be.
std::optional<FtpTime> ParseModifiedTimeReply(std::string_view text);
// The command line as a log shows it: the argument of PASS (any letter case) hidden.
std::string LoggedCommand(std::string_view line);

// "ftp://host/path" (scheme optional, any letter case) taken apart; "host:port" gives the port.
struct FtpUrl {
  std::string host;
  int port = 21;
  std::string path;
};
std::optional<FtpUrl> ParseFtpUrl(std::string_view url);

}  // namespace vantrel
