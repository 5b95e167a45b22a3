/*
 * Parses and builds the text of single FTP control replies and commands: passive-mode addresses,
 * PORT arguments, quoted folder names, sizes, MDTM times, a log-safe command line and ftp URLs.
 * Each parser returns nothing instead of throwing when the text lacks the expected shape. NumberAt
 * is shared by the PASV, EPSV and SIZE parsers.
 */
#include "core/net/ftp_protocol.h"

#include <vector>

#include "core/net/host_port.h"
#include "core/text/ascii.h"

namespace vantrel {
namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// A decimal number of at most `maxDigits` digits at `i`, moving `i` past it.
std::optional<std::int64_t> NumberAt(std::string_view text, std::size_t& i, std::size_t maxDigits) {
  std::size_t start = i;
  std::int64_t value = 0;
  while (i < text.size() && IsDigit(text[i])) {
    // One digit beyond maxDigits fails the whole number rather than stopping early, so "1234" with
    // a limit of 3 gives nothing. The cap also keeps 18-digit values inside int64.
    if (i - start == maxDigits) return std::nullopt;
    value = value * 10 + (text[i] - '0');
    ++i;
  }
  if (i == start) return std::nullopt;
  return value;
}

}  // namespace

std::optional<FtpEndpoint> ParsePasvReply(std::string_view text) {
  for (std::size_t first = 0; first < text.size(); ++first) {
    // Tries each place where a digit run begins. The "227" code and any other numbers before the
    // six comma-joined ones are passed over this way.
    if (!IsDigit(text[first]) || (first > 0 && IsDigit(text[first - 1]))) continue;
    std::vector<int> numbers;
    std::size_t i = first;
    while (numbers.size() < 6) {
      std::optional<std::int64_t> n = NumberAt(text, i, 3);
      if (!n || *n > 255) break;
      numbers.push_back(static_cast<int>(*n));
      if (numbers.size() < 6) {
        if (i >= text.size() || text[i] != ',') break;
        ++i;
      }
    }
    if (numbers.size() != 6) continue;
    FtpEndpoint endpoint;
    endpoint.host = std::to_string(numbers[0]) + "." + std::to_string(numbers[1]) + "." +
                    std::to_string(numbers[2]) + "." + std::to_string(numbers[3]);
    // For "(192,168,1,2,19,137)" the port is 19 * 256 + 137 = 5001.
    endpoint.port = numbers[4] * 256 + numbers[5];
    // A zero port ends the search with nothing instead of trying later numbers.
    if (endpoint.port == 0) return std::nullopt;
    return endpoint;
  }
  return std::nullopt;
}

std::optional<FtpEndpoint> ParseEpsvReply(std::string_view text) {
  std::size_t open = text.find('(');
  if (open == std::string_view::npos || open + 4 >= text.size()) return std::nullopt;
  char d = text[open + 1];
  // The delimiter is whatever follows "(", and the next two characters must repeat it; a digit
  // cannot serve. The earlier bound guarantees these positions and one more exist. In "(|||6446|)"
  // the port is 6446.
  if (IsDigit(d) || text[open + 2] != d || text[open + 3] != d) return std::nullopt;
  std::size_t i = open + 4;
  std::optional<std::int64_t> port = NumberAt(text, i, 5);
  if (!port || *port < 1 || *port > 65535 || i >= text.size() || text[i] != d) return std::nullopt;
  return FtpEndpoint{"", static_cast<int>(*port)};
}

std::string PortArgument(const std::array<std::uint8_t, 4>& address, int port) {
  std::string text;
  for (std::uint8_t part : address) text += std::to_string(part) + ",";
  // Address {10,0,0,5} with port 5001 gives "10,0,0,5,19,137".
  return text + std::to_string((port >> 8) & 0xFF) + "," + std::to_string(port & 0xFF);
}

std::optional<std::string> ParseDirectoryReply(std::string_view text) {
  std::size_t i = text.find('"');
  if (i == std::string_view::npos) return std::nullopt;
  std::string folder;
  for (++i; i < text.size(); ++i) {
    if (text[i] != '"') {
      folder += text[i];
    } else if (i + 1 < text.size() && text[i + 1] == '"') {
      // A doubled quote stands for one, so "/a ""b""" yields /a "b". A quote that is never closed
      // gives nothing.
      folder += '"';
      ++i;
    } else {
      return folder;
    }
  }
  return std::nullopt;
}

std::optional<std::int64_t> ParseSizeReply(std::string_view text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\r' || text.back() == '\n')) {
    text.remove_suffix(1);
  }
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  std::size_t i = 0;
  std::optional<std::int64_t> size = NumberAt(text, i, 18);
  // Any text after the digits, such as a second number, makes the whole reply invalid.
  if (!size || i != text.size()) return std::nullopt;
  return size;
}

std::optional<FtpTime> ParseModifiedTimeReply(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  std::size_t fraction = text.find('.');
  if (fraction != std::string_view::npos) {
    std::string_view digits = text.substr(fraction + 1);
    // A fraction of one to nine digits is checked and then discarded.
    if (digits.empty() || digits.size() > 9) return std::nullopt;
    for (char c : digits) {
      if (!IsDigit(c)) return std::nullopt;
    }
    text = text.substr(0, fraction);
  }
  // Exactly 14 characters must remain, read as widths 4, 2, 2, 2, 2, 2 for YYYYMMDDHHMMSS.
  if (text.size() != 14) return std::nullopt;
  int fields[6] = {};
  constexpr std::size_t kWidths[6] = {4, 2, 2, 2, 2, 2};
  std::size_t i = 0;
  for (int k = 0; k < 6; ++k) {
    for (std::size_t end = i + kWidths[k]; i < end; ++i) {
      if (!IsDigit(text[i])) return std::nullopt;
      fields[k] = fields[k] * 10 + (text[i] - '0');
    }
  }
  FtpTime time{fields[0], fields[1], fields[2], fields[3], fields[4], fields[5]};
  constexpr int kDaysIn[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (time.year < 1601 || time.month < 1 || time.month > 12 || time.day < 1 ||
      time.day > kDaysIn[time.month - 1] || time.hour > 23 || time.minute > 59 ||
      time.second > 60) {
    return std::nullopt;
  }
  return time;
}

std::string LoggedCommand(std::string_view line) {
  // "PASS" alone or followed by a blank is masked whole, in any letter case; a word such as
  // "PASSX" is logged unchanged.
  if (AsciiStartsWithNoCase(line, "PASS ") || AsciiEqualNoCase(line, "PASS")) return "PASS ****";
  return std::string(line);
}

std::optional<FtpUrl> ParseFtpUrl(std::string_view url) {
  if (AsciiStartsWithNoCase(url, "ftp://")) url.remove_prefix(6);
  std::size_t slash = url.find('/');
  FtpUrl parsed;
  std::string_view authority = url.substr(0, slash);
  parsed.path = slash == std::string_view::npos ? "" : std::string(url.substr(slash + 1));
  std::size_t colon = authority.rfind(':');
  if (colon != std::string_view::npos) {
    std::optional<int> port = PortNumber(authority.substr(colon + 1));
    if (!port) return std::nullopt;
    parsed.port = *port;
    authority = authority.substr(0, colon);
  }
  if (authority.empty() || parsed.path.empty()) return std::nullopt;
  parsed.host = std::string(authority);
  return parsed;
}

}  // namespace vantrel
