/*
 * Feeds any bytes to the FTP reply reader one line at a time, then the whole input to the PASV,
 * EPSV, directory, size and URL parsers. It traps when a reply's text is longer than twice the
 * input, when a nonzero code lies outside 100–999, or when a parsed port lies outside 1–65535.
 */
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/net/ftp_protocol.h"
#include "core/net/numeric_reply.h"

// Replies never exceed what was fed; a passive port is always a valid one.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  vantrel::NumericReplyReader reader;
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = bytes.find('\n', start);
    if (end == std::string_view::npos) end = bytes.size();
    if (auto reply = reader.Feed(bytes.substr(start, end - start))) {
      if (reply->text.size() > 2 * size) __builtin_trap();
      if (reply->code != 0 && (reply->code < 100 || reply->code > 999)) __builtin_trap();
      reply->LastLineText();
    }
    // Skipping past the newline means the reader never sees it, and an unterminated last line is
    // still fed, ending the loop.
    start = end + 1;
  }
  for (auto endpoint : {vantrel::ParsePasvReply(bytes), vantrel::ParseEpsvReply(bytes)}) {
    if (endpoint && (endpoint->port < 1 || endpoint->port > 65535)) __builtin_trap();
  }
  vantrel::ParseDirectoryReply(bytes);
  vantrel::ParseSizeReply(bytes);
  vantrel::ParseFtpUrl(bytes);
  return 0;
}
