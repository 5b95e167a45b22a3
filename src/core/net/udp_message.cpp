#include "core/net/udp_message.h"

namespace vantrel {
namespace {

constexpr std::string_view kPieceSeparator = "&";
constexpr std::string_view kValueSeparator = "@eq@";

// Every line break (CR, LF or CR LF) as CR LF, and a CR LF after the last line.
std::string WithCrLfLines(std::string_view text) {
  text = text.substr(0, text.find('\0'));
  std::string lines;
  lines.reserve(text.size() + 2);
  for (std::size_t i = 0; i < text.size();) {
    std::size_t end = text.find_first_of("\r\n", i);
    if (end == std::string_view::npos) end = text.size();
    lines.append(text.substr(i, end - i)).append("\r\n");
    i = end;
    if (i < text.size() && text[i] == '\r') ++i;
    if (i < text.size() && text[i] == '\n') ++i;
  }
  return lines;
}

// The parts between separators; an empty part after the last separator is not a part.
std::vector<std::string_view> SplitAt(std::string_view text, std::string_view separator) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t found = text.find(separator, start);
    if (found == std::string_view::npos) found = text.size();
    parts.push_back(text.substr(start, found - start));
    start = found + separator.size();
  }
  return parts;
}

std::string_view TrimBlanksAndControls(std::string_view text) {
  auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace

std::vector<UdpVariable> DecodeUdpMessage(std::string_view datagram) {
  const std::string text = WithCrLfLines(datagram);
  std::vector<UdpVariable> variables;
  for (std::string_view piece : SplitAt(text, kPieceSeparator)) {
    std::vector<std::string_view> parts = SplitAt(piece, kValueSeparator);
    if (parts.size() < 2) break;
    variables.push_back({std::string(parts[0]), std::string(TrimBlanksAndControls(parts[1]))});
  }
  return variables;
}

}  // namespace vantrel
