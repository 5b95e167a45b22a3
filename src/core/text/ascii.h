#pragma once
#include <string>
#include <string_view>

namespace vantrel {

// Case folding of the letters A-Z only; every other byte (ANSI letters included) stays as it is.
constexpr char AsciiLower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
std::string AsciiLower(std::string_view text);

// Equal when folded as above.
bool AsciiEqualNoCase(std::string_view a, std::string_view b);
bool AsciiStartsWithNoCase(std::string_view text, std::string_view prefix);

}  // namespace vantrel
