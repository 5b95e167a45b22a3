/*
 * Gathers lines of a three-digit-code protocol into replies. CodeOf reads a line's code, and Feed
 * keeps an open multi-line reply's code and lines across calls until its closing line, so lines
 * must be fed in the order they arrived.
 */
#include "core/net/numeric_reply.h"

namespace vantrel {
namespace {

// The code at the start of a line, or 0.
int CodeOf(std::string_view line) {
  if (line.size() < 3) return 0;
  int code = 0;
  for (int i = 0; i < 3; ++i) {
    char c = line[static_cast<std::size_t>(i)];
    if (c < '0' || c > '9') return 0;
    code = code * 10 + (c - '0');
  }
  if (line.size() > 3 && line[3] != ' ' && line[3] != '-') return 0;
  // A code below 100, such as "099", counts as no code.
  return code < 100 ? 0 : code;
}

}  // namespace

std::string NumericReply::LastLineText() const {
  std::size_t start = text.rfind("\r\n");
  start = start == std::string::npos ? 0 : start + 2;
  std::string_view last = std::string_view(text).substr(start);
  // Drops the code and the character after it; a last line of four characters or fewer gives an
  // empty text.
  return std::string(last.size() > 4 ? last.substr(4) : std::string_view());
}

std::optional<NumericReply> NumericReplyReader::Feed(std::string_view line) {
  int code = CodeOf(line);
  if (openCode_ == 0) {
    if (code != 0 && line.size() > 3 && line[3] == '-') {
      openCode_ = code;
      lines_ = std::string(line);
      return std::nullopt;
    }
    return NumericReply{code, std::string(line)};
  }
  lines_.append("\r\n").append(line);
  // A line with another code, or with the same code and no space, stays inside the open reply.
  // "250-a", "250-b", "250 c" give one reply 250 with three lines, and a bare "250" also closes
  // it.
  if (code != openCode_ || (line.size() > 3 && line[3] != ' ')) return std::nullopt;
  NumericReply reply{openCode_, std::move(lines_)};
  openCode_ = 0;
  lines_.clear();
  return reply;
}

}  // namespace vantrel
