/*
 * Parses a strict 32-bit integer text, decimal or "$" hexadecimal, throwing Failure for anything
 * else.
 */
#include "core/text/numbers.h"

#include <string>

#include "core/failure.h"

namespace vantrel {
namespace {

[[noreturn]] void ThrowNotAnInteger(std::string_view text) {
  throw Failure("'" + std::string(text) + "' is not a valid integer value");
}

int DigitValue(char c, int base) {
  // 99 is at least any base, so characters that are not digits end as -1.
  int value = 99;
  if (c >= '0' && c <= '9') value = c - '0';
  if (c >= 'a' && c <= 'f') value = c - 'a' + 10;
  if (c >= 'A' && c <= 'F') value = c - 'A' + 10;
  return value < base ? value : -1;
}

}  // namespace

std::int32_t StrictInt(std::string_view text) {
  // Only spaces may lead; a text of spaces only, or one with trailing spaces, throws.
  std::size_t pos = text.find_first_not_of(' ');
  if (pos == std::string_view::npos) ThrowNotAnInteger(text);
  bool negative = false;
  // At most one sign; "-$1" is allowed and gives -1.
  if (text[pos] == '+' || text[pos] == '-') negative = text[pos++] == '-';
  int base = 10;
  if (pos < text.size() && text[pos] == '$') {
    base = 16;
    ++pos;
  }
  if (pos == text.size()) ThrowNotAnInteger(text);
  // Decimal texts may reach 2^31 only when negative; hexadecimal texts may use all 32 bits.
  const std::uint64_t limit =
      base == 16 ? 0xFFFFFFFFull : (negative ? 0x80000000ull : 0x7FFFFFFFull);
  std::uint64_t magnitude = 0;
  for (; pos < text.size(); ++pos) {
    const int digit = DigitValue(text[pos], base);
    if (digit < 0) ThrowNotAnInteger(text);
    magnitude = magnitude * base + static_cast<std::uint64_t>(digit);
    // Checking after every digit keeps magnitude at most 0xFFFFFFFF before the next multiply, so
    // it never overflows 64 bits.
    if (magnitude > limit) ThrowNotAnInteger(text);
  }
  // Negation wraps in unsigned arithmetic: "-2147483648" has magnitude 0x80000000 and yields the
  // lowest int32, while "$FFFFFFFF" keeps all bits and gives -1.
  const auto bits = static_cast<std::uint32_t>(negative ? 0 - magnitude : magnitude);
  return static_cast<std::int32_t>(bits);
}

}  // namespace vantrel
