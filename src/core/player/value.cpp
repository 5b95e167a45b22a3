/*
 * Converts between numbers, text and 16-bit code units for the player's values. StringToNumber
 * parses by rules that change with the version it is given, and NumberToRadixString falls back to
 * NumberToString's decimal form. ToUnits and FromUnits move between bytes and UTF-16 units, either
 * as UTF-8 or as one byte per unit. ToInt32, ToUint32 and ClampToInt narrow doubles to integers.
 */
#include "core/player/value.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace vantrel::player {
namespace {

bool IsWhitespace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Length of the longest decimal number at the start of text (sign, digits, fraction, exponent).
size_t DecimalPrefix(std::string_view text) {
  size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  size_t digits = 0;
  while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
  }
  if (digits == 0) return 0;
  // An exponent counts only when a digit follows: "12e" gives 2 and "1.5e+3x" gives 6; a sign or
  // point with no digit gives 0.
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    if (j < text.size() && IsDigit(text[j])) {
      while (j < text.size() && IsDigit(text[j])) ++j;
      i = j;
    }
  }
  return i;
}

double ParseDecimal(std::string_view text) {
  std::string copy(text);
  return std::strtod(copy.c_str(), nullptr);
}

}  // namespace

std::string NumberToString(double number) {
  if (std::isnan(number)) return "NaN";
  if (std::isinf(number)) return number > 0 ? "Infinity" : "-Infinity";
  if (number == 0) return "0";
  // Whole numbers below 1e15 have at most 15 digits and are written by hand from the last digit
  // back, so -120 becomes "-120".
  if (std::fabs(number) < 1e15 && number == std::trunc(number)) {
    char buffer[24];
    char* end = buffer + sizeof buffer;
    char* at = end;
    bool negative = number < 0;
    auto whole = static_cast<uint64_t>(negative ? -number : number);
    do {
      *--at = static_cast<char>('0' + whole % 10);
      whole /= 10;
    } while (whole);
    if (negative) *--at = '-';
    return std::string(at, end);
  }
  char buffer[40];
  // %.14e gives 15 significant digits, which the rest reshapes: 123.456 is "1.23456000000000e+02",
  // giving digits "123456" and exponent 2, printed as "123.456".
  std::snprintf(buffer, sizeof buffer, "%.14e", number);
  std::string text = buffer;
  if (std::isinf(std::strtod(buffer, nullptr))) {
    // Rounding the largest numbers up would print a value that reads back as Infinity; the
    // player cuts their digits instead.
    std::snprintf(buffer, sizeof buffer, "%.20e", number);
    std::string longer = buffer;
    // Keeps the sign, the first digit, the point and 14 more digits, cut rather than rounded, then
    // the exponent part.
    text = longer.substr(0, (number < 0 ? 1 : 0) + 16) + longer.substr(longer.find('e'));
  }
  size_t ePos = text.find('e');
  int exponent = std::atoi(text.c_str() + ePos + 1);
  bool negative = text[0] == '-';
  std::string digits;
  for (size_t i = negative ? 1 : 0; i < ePos; ++i)
    if (IsDigit(text[i])) digits += text[i];
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  std::string out = negative ? "-" : "";
  // Exponents below -5 or from 15 up print in exponent form: 1e-7 as "1e-7", 1e15 as "1e+15",
  // while 0.001 prints as "0.001".
  if (exponent < -5 || exponent >= 15) {
    out += digits[0];
    if (digits.size() > 1) out += "." + digits.substr(1);
    out += exponent < 0 ? "e-" : "e+";
    out += std::to_string(std::abs(exponent));
  } else if (exponent < 0) {
    out += "0.";
    out.append(static_cast<size_t>(-exponent - 1), '0');
    out += digits;
  } else {
    size_t intDigits = static_cast<size_t>(exponent) + 1;
    if (digits.size() <= intDigits) {
      out += digits;
      out.append(intDigits - digits.size(), '0');
    } else {
      out.append(digits, 0, intDigits);
      out += '.';
      out.append(digits, intDigits);
    }
  }
  return out;
}

// NaN converts to the most negative 32-bit integer, whose negation overflows back to itself;
// its remainders are then negative and print as characters below '0'.
std::string NumberToRadixString(double number, int radix) {
  // Radix 10 and out-of-range radixes fall back to decimal; otherwise the number is wrapped to 32
  // bits first, so 255 in radix 16 is "ff" and -10 in radix 2 is "-1010".
  if (radix == 10 || radix < 2 || radix > 36) return NumberToString(number);
  if (std::isinf(number)) return number > 0 ? "Infinity" : "-Infinity";
  int64_t value = std::isnan(number) ? std::numeric_limits<int32_t>::min() : ToInt32(number);
  bool negative = value < 0;
  if (negative && value != std::numeric_limits<int32_t>::min()) value = -value;
  std::string out;
  do {
    int digit = static_cast<int>(value % radix);
    out.insert(out.begin(), static_cast<char>(digit < 10 ? '0' + digit : 'a' + digit - 10));
    value /= radix;
  } while (value);
  return negative ? "-" + out : out;
}

double StringToNumber(std::string_view text, int version) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  // Before version 5 text is read as far as it is a number, and anything unreadable is 0: "12abc"
  // gives 12 and "abc" gives 0.
  if (version < 5) {
    size_t start = 0;
    while (start < text.size() && IsWhitespace(text[start])) ++start;
    size_t length = DecimalPrefix(text.substr(start));
    return length ? ParseDecimal(text.substr(start, length)) : 0;
  }
  size_t start = 0;
  while (start < text.size() && IsWhitespace(text[start])) ++start;
  std::string_view rest = text.substr(start);
  // From version 5, text that is empty or only whitespace is NaN.
  if (rest.empty()) return kNaN;
  // The sign comes after the prefix and the digits wrap at 32 bits: "0x-1A" gives -26 and
  // "0xFFFFFFFF" gives -1, while "0x" alone falls through to the decimal test and is NaN.
  if (version >= 6 && rest.size() > 2 && rest[0] == '0' && (rest[1] == 'x' || rest[1] == 'X')) {
    uint32_t value = 0;
    size_t i = 2;
    bool negative = rest[i] == '-';
    if (rest[i] == '-' || rest[i] == '+') ++i;
    if (i == rest.size()) return kNaN;
    for (; i < rest.size(); ++i) {
      int digit = HexDigit(rest[i]);
      if (digit < 0) return kNaN;
      value = value * 16 + static_cast<uint32_t>(digit);
    }
    int32_t signedValue = static_cast<int32_t>(value);
    return negative ? -static_cast<double>(signedValue) : signedValue;
  }
  if (version >= 6) {
    std::string_view digits = rest;
    bool negative = false;
    if (!digits.empty() && (digits[0] == '-' || digits[0] == '+')) {
      negative = digits[0] == '-';
      digits.remove_prefix(1);
    }
    // Octal needs no leading whitespace, a leading 0 and at least two characters, all 0 to 7:
    // "017" gives 15 and "-017" gives -15, while "018" and " 017" read as decimal 18 and 17.
    bool octal = start == 0 && digits.size() > 1 && digits[0] == '0';
    for (char c : digits) octal = octal && c >= '0' && c <= '7';
    if (octal) {
      uint32_t value = 0;
      for (char c : digits) value = value * 8 + static_cast<uint32_t>(c - '0');
      double wrapped = static_cast<int32_t>(value);
      return negative ? -wrapped : wrapped;
    }
  }
  size_t length = DecimalPrefix(rest);
  // The whole rest must be the number, so trailing text or whitespace gives NaN, as with "12 ".
  if (length == 0 || length != rest.size()) return kNaN;
  return ParseDecimal(rest);
}

std::vector<uint16_t> ToUnits(std::string_view text, bool utf8) {
  std::vector<uint16_t> units;
  units.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    uint8_t first = static_cast<uint8_t>(text[i]);
    // A lead byte from 0xC0 up claims one to three continuation bytes; without UTF-8 every byte is
    // one unit.
    int extra = !utf8 || first < 0xC0 ? 0 : first >= 0xF0 ? 3 : first >= 0xE0 ? 2 : 1;
    // A sequence cut off by the end, or one whose following byte is not 10xxxxxx, falls back to
    // its lead byte as a single unit, and decoding resumes at the next byte.
    if (i + extra >= text.size() + (extra ? 0 : 1)) extra = 0;
    for (int k = 1; k <= extra; ++k)
      if ((static_cast<uint8_t>(text[i + k]) & 0xC0) != 0x80) extra = 0;
    if (extra == 0) {
      units.push_back(first);
      ++i;
      continue;
    }
    // For C3 A9, 0xC3 & 0x1F is 3, then (3 << 6) | 0x29 is 0xE9.
    uint32_t code = first & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k)
      code = (code << 6) | (static_cast<uint8_t>(text[i + k]) & 0x3F);
    i += static_cast<size_t>(extra) + 1;
    // Code points above 0xFFFF become a surrogate pair: U+1F600 gives 0xD83D 0xDE00.
    if (code > 0xFFFF) {
      code -= 0x10000;
      units.push_back(static_cast<uint16_t>(0xD800 | (code >> 10)));
      units.push_back(static_cast<uint16_t>(0xDC00 | (code & 0x3FF)));
    } else {
      units.push_back(static_cast<uint16_t>(code));
    }
  }
  return units;
}

std::string FromUnits(const uint16_t* units, size_t count, bool utf8) {
  std::string out;
  out.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    uint32_t code = units[i];
    if (!utf8) {
      // Only the low byte of each unit is kept, so units above 0xFF lose their high bits.
      out += static_cast<char>(code & 0xFF);
      continue;
    }
    bool surrogate = code >= 0xD800 && code < 0xE000;
    if (surrogate && code < 0xDC00 && i + 1 < count && units[i + 1] >= 0xDC00 &&
        units[i + 1] < 0xE000) {
      code = 0x10000 + ((code - 0xD800) << 10) + (units[++i] - 0xDC00);
      out += static_cast<char>(0xF0 | (code >> 18));
      out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (surrogate) {
      // A surrogate without its partner becomes U+FFFD.
      out += "\xEF\xBF\xBD";
    } else if (code < 0x80) {
      out += static_cast<char>(code);
    } else if (code < 0x800) {
      out += static_cast<char>(0xC0 | (code >> 6));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (code >> 12));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    }
  }
  return out;
}

size_t UnitCount(std::string_view text, bool utf8) {
  // In UTF-8 mode the count is of decoded units, so a four-byte character counts as 2.
  return utf8 ? ToUnits(text, true).size() : text.size();
}

int32_t ToInt32(double number) {
  // NaN and infinities give 0; other values are truncated toward zero and wrapped modulo 2^32:
  // 4294967297 gives 1, 2147483648 gives -2147483648, and -1.7 gives -1.
  if (!std::isfinite(number)) return 0;
  double truncated = std::trunc(number);
  double modulo = std::fmod(truncated, 4294967296.0);
  if (modulo < 0) modulo += 4294967296.0;
  return static_cast<int32_t>(static_cast<uint32_t>(modulo));
}

int ClampToInt(double number) {
  if (std::isnan(number)) return 0;
  // Values are held to plus or minus 2^30 and truncated toward zero: 3e9 gives 1073741824.
  constexpr double kLimit = 1 << 30;
  if (number >= kLimit) return 1 << 30;
  if (number <= -kLimit) return -(1 << 30);
  return static_cast<int>(number);
}

uint32_t ToUint32(double number) {
  // Same wrapping as ToInt32, read unsigned: -1 gives 4294967295.
  return static_cast<uint32_t>(ToInt32(number));
}

}  // namespace vantrel::player
