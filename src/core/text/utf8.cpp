/*
 * Converts between 16-bit units and UTF-8 bytes without validating them. The encoder writes one to
 * three bytes per unit. The decoder reads the lead byte's follower count, sums the bytes six bits
 * at a time and removes that count's offset to get a value, which AppendValue turns into one unit,
 * a surrogate pair or U+FFFD.
 */
#include "core/text/utf8.h"

#include <cstdint>

namespace vantrel {
namespace {

constexpr char16_t kReplacement = 0xFFFD;

// Following bytes announced by a lead byte; stray continuation bytes stand for themselves.
int FollowerCount(std::uint8_t lead) {
  // Bytes below 0xC0, stray continuation bytes included, count as single bytes and decode to a
  // unit of the same value.
  if (lead < 0xC0) return 0;
  if (lead < 0xE0) return 1;
  if (lead < 0xF0) return 2;
  if (lead < 0xF8) return 3;
  if (lead < 0xFC) return 4;
  return 5;
}

// What the lead and follower bits add up to beyond the value, by follower count.
constexpr std::uint32_t kOffsets[6] = {0x00000000u, 0x00003080u, 0x000E2080u,
                                       0x03C82080u, 0xFA082080u, 0x82082080u};

void AppendValue(std::u16string& out, std::uint32_t value) {
  if (value <= 0xFFFF) {
    out += static_cast<char16_t>(value);
  } else if (value <= 0x7FFFFFFFu) {
    // 0x1F600 gives the pair 0xD83D, 0xDE00.
    const std::uint32_t above = value - 0x10000;
    out += static_cast<char16_t>(0xD800 + (above >> 10));
    out += static_cast<char16_t>(0xDC00 + (above & 0x3FF));
  } else {
    out += kReplacement;
  }
}

}  // namespace

std::string EncodeUtf8Units(std::u16string_view text) {
  std::string out;
  // Three bytes per unit is the most the encoder writes, so one reservation is enough.
  out.reserve(text.size() * 3);
  for (char16_t unit : text) {
    if (unit < 0x80) {
      out += static_cast<char>(unit);
    } else if (unit < 0x800) {
      // U+00E9 becomes C3 A9.
      out += static_cast<char>(0xC0 | (unit >> 6));
      out += static_cast<char>(0x80 | (unit & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (unit >> 12));
      out += static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (unit & 0x3F));
    }
  }
  return out;
}

std::u16string DecodeUtf8Units(std::string_view bytes) {
  std::u16string out;
  out.reserve(bytes.size());
  std::size_t i = 0;
  while (i < bytes.size()) {
    const int followers = FollowerCount(static_cast<std::uint8_t>(bytes[i]));
    // Fewer bytes left than the lead announces: one U+FFFD is added and decoding stops, dropping
    // the rest.
    if (bytes.size() - i <= static_cast<std::size_t>(followers)) {
      out += kReplacement;
      break;
    }
    std::uint32_t value = 0;
    for (int n = 0; n <= followers; ++n) {
      value = (value << 6) + static_cast<std::uint8_t>(bytes[i + n]);
    }
    AppendValue(out, value - kOffsets[followers]);
    i += followers + 1;
  }
  return out;
}

}  // namespace vantrel
