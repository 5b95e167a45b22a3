/*
 * Folds ASCII letters in strings and compares or prefix-matches texts without regard to ASCII
 * case, all through the single-character AsciiLower.
 */
#include "core/text/ascii.h"

namespace vantrel {

std::string AsciiLower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = AsciiLower(c);
  return out;
}

bool AsciiEqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

bool AsciiStartsWithNoCase(std::string_view text, std::string_view prefix) {
  // The size check keeps a text shorter than the prefix from being compared at all.
  return text.size() >= prefix.size() && AsciiEqualNoCase(text.substr(0, prefix.size()), prefix);
}

}  // namespace vantrel
