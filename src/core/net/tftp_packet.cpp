/*
 * Builds and decodes TFTP packets. Each builder writes a two-byte big-endian opcode and then its
 * fields, and DecodeTftpPacket reads a datagram back into a TftpPacket, refusing any body whose
 * layout does not fit its opcode. Options travel as NUL-terminated name and value pairs in both
 * directions. The netascii conversions and the check on requested names are separate helpers for
 * the transfer code.
 */
#include "core/net/tftp_packet.h"

#include <array>

#include "core/text/ascii.h"

namespace vantrel {
namespace {

void PutWord(std::string& out, std::uint16_t value) {
  // Big-endian, as TFTP sends every number: block 258 goes out as bytes 1, 2.
  out += static_cast<char>(value >> 8);
  out += static_cast<char>(value & 0xFF);
}

// The caller makes sure two bytes exist at `at`.
std::uint16_t WordAt(std::string_view bytes, std::size_t at) {
  return static_cast<std::uint16_t>((static_cast<unsigned char>(bytes[at]) << 8) |
                                    static_cast<unsigned char>(bytes[at + 1]));
}

// The NUL-terminated texts after the opcode; nothing when the last one is not terminated.
std::optional<std::vector<std::string>> Strings(std::string_view body) {
  std::vector<std::string> strings;
  while (!body.empty()) {
    std::size_t end = body.find('\0');
    // Text after the last NUL makes the whole packet malformed instead of being dropped.
    if (end == std::string_view::npos) return std::nullopt;
    strings.emplace_back(body.substr(0, end));
    body.remove_prefix(end + 1);
  }
  return strings;
}

std::optional<TftpOptions> OptionsOf(const std::vector<std::string>& strings, std::size_t from) {
  // Names and values come in pairs, so an odd count of strings from `from` on is refused. Callers
  // pass a `from` no larger than the count.
  if ((strings.size() - from) % 2 != 0) return std::nullopt;
  TftpOptions options;
  for (std::size_t i = from; i < strings.size(); i += 2) {
    options.emplace_back(strings[i], strings[i + 1]);
  }
  return options;
}

void PutOptions(std::string& out, const TftpOptions& options) {
  for (const auto& [name, value] : options) {
    out.append(name).append(1, '\0').append(value).append(1, '\0');
  }
}

bool IsDeviceName(std::string_view component) {
  static constexpr std::array<std::string_view, 6> kDevices = {"con", "prn", "aux",
                                                               "nul", "com", "lpt"};
  // The extension does not matter to the device check: "con.txt" and "LPT3.log" are both refused.
  std::string_view stem = component.substr(0, component.find('.'));
  for (std::string_view device : kDevices) {
    if (AsciiEqualNoCase(stem, device)) return true;
    // com and lpt are also devices when exactly one digit follows, as in "com1".
    if ((device == "com" || device == "lpt") && stem.size() == 4 &&
        AsciiEqualNoCase(stem.substr(0, 3), device) && stem[3] >= '0' && stem[3] <= '9') {
      return true;
    }
  }
  return false;
}

bool IsServableComponent(std::string_view component) {
  // The trailing-dot rule also refuses "..", since ServedRelativePath skips "." before calling
  // this.
  if (component.empty() || component.back() == '.' || component.back() == ' ') return false;
  for (char c : component) {
    // Control bytes and the characters Windows forbids in file names refuse the component.
    if (static_cast<unsigned char>(c) < 0x20 ||
        std::string_view("<>\"|?*").find(c) != std::string_view::npos) {
      return false;
    }
  }
  return !IsDeviceName(component);
}

}  // namespace

std::string TftpRequest(TftpOpcode opcode, std::string_view fileName, std::string_view mode,
                        const TftpOptions& options) {
  std::string out;
  PutWord(out, static_cast<std::uint16_t>(opcode));
  out.append(fileName).append(1, '\0').append(mode).append(1, '\0');
  PutOptions(out, options);
  return out;
}

std::string TftpData(std::uint16_t block, std::string_view data) {
  std::string out;
  PutWord(out, static_cast<std::uint16_t>(TftpOpcode::kData));
  PutWord(out, block);
  out.append(data);
  return out;
}

std::string TftpAck(std::uint16_t block) {
  std::string out;
  PutWord(out, static_cast<std::uint16_t>(TftpOpcode::kAck));
  PutWord(out, block);
  return out;
}

std::string TftpErrorPacket(TftpError code, std::string_view text) {
  std::string out;
  PutWord(out, static_cast<std::uint16_t>(TftpOpcode::kError));
  PutWord(out, static_cast<std::uint16_t>(code));
  // The text is cut at any NUL it holds, because a NUL ends the message field in the packet.
  out.append(text.substr(0, text.find('\0'))).append(1, '\0');
  return out;
}

std::string TftpOptionAck(const TftpOptions& options) {
  std::string out;
  PutWord(out, static_cast<std::uint16_t>(TftpOpcode::kOptionAck));
  PutOptions(out, options);
  return out;
}

std::optional<TftpPacket> DecodeTftpPacket(std::string_view datagram) {
  if (datagram.size() < 2) return std::nullopt;
  TftpPacket packet;
  std::uint16_t opcode = WordAt(datagram, 0);
  std::string_view body = datagram.substr(2);
  switch (opcode) {
    case 1:
    case 2: {
      std::optional<std::vector<std::string>> strings = Strings(body);
      // A request needs a non-empty file name and a mode. The mode is lower-cased so that later
      // comparisons need not ignore case.
      if (!strings || strings->size() < 2 || (*strings)[0].empty()) return std::nullopt;
      std::optional<TftpOptions> options = OptionsOf(*strings, 2);
      if (!options) return std::nullopt;
      packet.fileName = (*strings)[0];
      packet.mode = AsciiLower((*strings)[1]);
      packet.options = std::move(*options);
      break;
    }
    case 3:
    case 4:
      // Data may carry any number of bytes after the block number; an acknowledgement must be the
      // block number and nothing more.
      if (body.size() < 2 || (opcode == 4 && body.size() != 2)) return std::nullopt;
      packet.block = WordAt(body, 0);
      packet.data = std::string(body.substr(2));
      break;
    case 5: {
      // At least the code and the closing NUL, three bytes; the text is taken up to its first NUL.
      if (body.size() < 3 || body.back() != '\0') return std::nullopt;
      packet.errorCode = WordAt(body, 0);
      std::string_view text = body.substr(2);
      packet.errorText = std::string(text.substr(0, text.find('\0')));
      break;
    }
    case 6: {
      std::optional<std::vector<std::string>> strings = Strings(body);
      if (!strings) return std::nullopt;
      std::optional<TftpOptions> options = OptionsOf(*strings, 0);
      if (!options) return std::nullopt;
      packet.options = std::move(*options);
      break;
    }
    default:
      return std::nullopt;
  }
  // Set only once the body has matched its opcode.
  packet.opcode = static_cast<TftpOpcode>(opcode);
  return packet;
}

std::optional<std::string> TftpOptionValue(const TftpOptions& options, std::string_view name) {
  for (const auto& [key, value] : options) {
    // When a name appears twice, the first match wins.
    if (AsciiEqualNoCase(key, name)) return value;
  }
  return std::nullopt;
}

std::string ToNetascii(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\n') {
      out += "\r\n";
    } else if (c == '\r') {
      bool crlf = i + 1 < text.size() && text[i + 1] == '\n';
      // A lone CR becomes CR NUL so the receiver can tell it from a line end: "a\rb" goes out as
      // a, CR, NUL, b.
      out += crlf ? "\r\n" : std::string("\r\0", 2);
      if (crlf) ++i;
    } else {
      out += c;
    }
  }
  return out;
}

std::string FromNetascii(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Only CR NUL is undone and CR LF is kept, so "x\ny" that went through ToNetascii comes back
    // as "x\r\ny".
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\0') {
      out += '\r';
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::optional<std::string> ServedRelativePath(std::string_view name) {
  // A leading slash or backslash, or a colon anywhere, is refused before any splitting.
  if (name.empty() || name.front() == '/' || name.front() == '\\' ||
      name.find(':') != std::string_view::npos) {
    return std::nullopt;
  }
  std::string path;
  std::size_t start = 0;
  while (start <= name.size()) {
    std::size_t end = name.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = name.size();
    std::string_view component = name.substr(start, end - start);
    start = end + 1;
    // "docs/./a.txt" and "docs//a.txt" both give "docs\a.txt", because empty inner components are
    // skipped, but "docs/" is refused.
    if (component.empty() && end == name.size()) return std::nullopt;  // a trailing separator
    if (component.empty() || component == ".") continue;
    if (!IsServableComponent(component)) return std::nullopt;
    if (!path.empty()) path += '\\';
    path.append(component);
  }
  // A name made only of "." components, such as "./.", gives no path.
  if (path.empty()) return std::nullopt;
  return path;
}

}  // namespace vantrel
