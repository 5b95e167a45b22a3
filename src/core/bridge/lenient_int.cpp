#include "core/bridge/lenient_int.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace vantrel {
namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

int LenientInt(std::string_view text, char thousandsSeparator, char decimalSeparator) {
  const auto unify = [&](char c) { return c == thousandsSeparator ? decimalSeparator : c; };
  bool negative = false;
  int separators = 0;
  for (char c : text) {
    const char u = unify(c);
    if (u == '-') {
      negative = true;
    } else if (u == decimalSeparator && separators < 2) {
      ++separators;
    }
  }
  // Truncation keeps only the integer part: the digits before a single remaining separator, or
  // every digit when several separators were all removed.
  const bool dropSeparators = separators > 1;
  const int64_t limit = negative ? -static_cast<int64_t>(INT_MIN) : INT_MAX;
  int64_t magnitude = 0;
  for (char c : text) {
    const char u = unify(c);
    if (u == '-') continue;
    if (u == decimalSeparator) {
      if (dropSeparators) continue;
      break;
    }
    if (!IsDigit(u)) continue;
    magnitude = std::min<int64_t>(magnitude * 10 + (u - '0'), limit);
  }
  return static_cast<int>(negative ? -magnitude : magnitude);
}

}  // namespace vantrel
