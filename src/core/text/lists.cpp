/*
 * Builds CR LF and delimited lists from items, reserving the size first, and splits a text into
 * lines.
 */
#include "core/text/lists.h"

namespace vantrel {

std::string PlainList(const std::vector<std::string>& items) {
  std::size_t size = 0;
  // Each item adds its length plus the two bytes of CR LF.
  for (const std::string& item : items) size += item.size() + 2;
  std::string out;
  out.reserve(size);
  for (const std::string& item : items) {
    out += item;
    out += "\r\n";
  }
  return out;
}

std::string DelimitedList(const std::vector<std::string>& items, std::string_view delimiter) {
  std::size_t size = 0;
  for (const std::string& item : items) size += item.size() + delimiter.size();
  std::string out;
  out.reserve(size);
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out += delimiter;
    out += items[i];
  }
  return out;
}

std::vector<std::string> LinesOf(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // The loop stops once start reaches the end, which is why a final line end adds no empty line.
  while (start < text.size()) {
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    lines.emplace_back(text.substr(start, end - start));
    start = end + 1;
    // CR LF is consumed as one line end, but CR CR or LF LF leave an empty line between:
    // "a\r\n\nb" gives "a", "" and "b".
    if (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n') ++start;
  }
  return lines;
}

}  // namespace vantrel
