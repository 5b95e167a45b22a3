/*
 * Turns the text of an FTP LIST reply into entries. ParseListing cuts it at each LF, and
 * ParseListLine tries the Unix layout first, then the DOS layout; lines that fit neither are
 * dropped. Both parsers split only the leading columns into tokens and take the name as the raw
 * rest of the line, so names keep their inner blanks. Fields are kept as text and only their shape
 * is checked.
 */
#include "core/net/ftp_listing.h"

#include <array>

#include "core/text/ascii.h"

namespace vantrel {
namespace {

struct Token {
  std::string_view text;
  std::size_t end = 0;  // position just after it in the line
};

// The first `count` space-separated tokens; fewer when the line has fewer.
std::vector<Token> Tokens(std::string_view line, std::size_t count) {
  std::vector<Token> tokens;
  std::size_t i = 0;
  while (tokens.size() < count) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i == line.size()) break;
    std::size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    // Records the end offset so the caller can take the untokenized remainder straight from the
    // line.
    tokens.push_back({line.substr(start, i - start), i});
  }
  return tokens;
}

// The rest of the line after position `i`, without the blanks that separate it.
std::string_view RestAfter(std::string_view line, std::size_t i) {
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
  return line.substr(i);
}

bool AllDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

bool IsMonth(std::string_view text) {
  static constexpr std::array<std::string_view, 12> kMonths = {
      "jan", "feb", "mar", "apr", "may", "jun", "jul", "aug", "sep", "oct", "nov", "dec"};
  for (std::string_view month : kMonths) {
    if (AsciiEqualNoCase(text, month)) return true;
  }
  return false;
}

bool IsModeText(std::string_view text) {
  if (text.size() < 10) return false;
  // The value needs a type letter from "-dlbcps", then nine letters from "-rwxsStTl". Any
  // characters after the tenth are not checked.
  if (std::string_view("-dlbcps").find(text[0]) == std::string_view::npos) return false;
  for (std::size_t i = 1; i < 10; ++i) {
    if (std::string_view("-rwxsStTl").find(text[i]) == std::string_view::npos) return false;
  }
  return true;
}

bool IsSpecialName(std::string_view name) {
  return name.empty() || name == "." || name == "..";
}

// mode links owner [group] size month day time-or-year name
std::optional<FtpListEntry> ParseUnix(std::string_view line) {
  // Eight tokens cover mode, links, owner, group, size, month, day and time; the name is read from
  // the line itself.
  std::vector<Token> tokens = Tokens(line, 8);
  if (tokens.size() < 7 || !IsModeText(tokens[0].text)) return std::nullopt;
  // The month follows the size; without a group column it comes one token earlier.
  std::size_t month = 0;
  for (std::size_t m : {std::size_t{5}, std::size_t{4}}) {
    // Index 5 is tried first. In "-rw-r--r-- 1 owner group 12 Jan 5 12:00 a", token 5 is "Jan"
    // after "12". Without the group, token 5 is "5", so index 4 matches instead. Token m + 2 must
    // exist for the time-or-year field.
    if (m + 2 < tokens.size() && IsMonth(tokens[m].text) && AllDigits(tokens[m - 1].text)) {
      month = m;
      break;
    }
  }
  if (month == 0) return std::nullopt;
  FtpListEntry entry;
  entry.attributes = std::string(tokens[0].text);
  entry.directory = tokens[0].text[0] == 'd';
  entry.owner = std::string(tokens[2].text);
  if (month == 5) entry.group = std::string(tokens[3].text);
  entry.size = std::string(tokens[month - 1].text);
  // Joining with single blanks turns a padded "Jan  5" into "Jan 5".
  entry.dateTime = std::string(tokens[month].text) + " " + std::string(tokens[month + 1].text) +
                   " " + std::string(tokens[month + 2].text);
  std::string_view name = RestAfter(line, tokens[month + 2].end);
  // A symlink's listed name ends at " -> ", before its target.
  if (entry.attributes[0] == 'l') name = name.substr(0, name.find(" -> "));
  if (IsSpecialName(name)) return std::nullopt;
  entry.name = std::string(name);
  return entry;
}

// "01-15-24" or "01-15-2024"
bool IsDosDate(std::string_view text) {
  if (text.size() != 8 && text.size() != 10) return false;
  // Only the shape is checked: two digits, a dash, two digits, a dash, then two or four digits
  // according to the size test above. The numbers are not range-checked.
  return AllDigits(text.substr(0, 2)) && text[2] == '-' && AllDigits(text.substr(3, 2)) &&
         text[5] == '-' && AllDigits(text.substr(6));
}

// "10:30AM", "10:30PM" or "22:30"
bool IsDosTime(std::string_view text) {
  std::size_t colon = text.find(':');
  // The hour takes one or two digits before the colon, so "9:05PM" passes too.
  if (colon == std::string_view::npos || colon == 0 || colon > 2) return false;
  std::string_view minutes = text.substr(colon + 1);
  // Four characters after the colon mean a two-letter AM or PM suffix, checked without letter
  // case. It is cut off before the minute digits are checked.
  if (minutes.size() == 4) {
    std::string_view half = minutes.substr(2);
    if (!AsciiEqualNoCase(half, "AM") && !AsciiEqualNoCase(half, "PM")) return false;
    minutes = minutes.substr(0, 2);
  }
  return AllDigits(text.substr(0, colon)) && minutes.size() == 2 && AllDigits(minutes);
}

std::optional<FtpListEntry> ParseDos(std::string_view line) {
  std::vector<Token> tokens = Tokens(line, 3);
  if (tokens.size() < 3 || !IsDosDate(tokens[0].text) || !IsDosTime(tokens[1].text)) {
    return std::nullopt;
  }
  FtpListEntry entry;
  entry.dateTime = std::string(tokens[0].text) + " " + std::string(tokens[1].text);
  // The third column is either the folder marker or a size in plain digits; anything else means
  // the line is no DOS entry.
  if (tokens[2].text == "<DIR>") {
    entry.directory = true;
    entry.attributes = "<DIR>";
  } else if (AllDigits(tokens[2].text)) {
    entry.size = std::string(tokens[2].text);
  } else {
    return std::nullopt;
  }
  // The name keeps inner blanks: in "01-15-24  10:30AM  <DIR>  My Files" it is "My Files".
  std::string_view name = RestAfter(line, tokens[2].end);
  if (IsSpecialName(name)) return std::nullopt;
  entry.name = std::string(name);
  return entry;
}

}  // namespace

std::optional<FtpListEntry> ParseListLine(std::string_view line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
  // Trailing CR and LF are already stripped here. The DOS parser runs only when no valid Unix mode
  // column and month are found.
  if (std::optional<FtpListEntry> entry = ParseUnix(line)) return entry;
  return ParseDos(line);
}

std::vector<FtpListEntry> ParseListing(std::string_view listing) {
  std::vector<FtpListEntry> entries;
  std::size_t start = 0;
  while (start < listing.size()) {
    std::size_t end = listing.find('\n', start);
    if (end == std::string_view::npos) end = listing.size();
    if (std::optional<FtpListEntry> entry = ParseListLine(listing.substr(start, end - start))) {
      entries.push_back(std::move(*entry));
    }
    start = end + 1;
  }
  return entries;
}

}  // namespace vantrel
