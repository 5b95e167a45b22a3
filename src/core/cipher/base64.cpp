/*
 * Encodes bytes as standard Base64 text with '=' padding and decodes such text back, rejecting
 * anything malformed. Decoding first maps every non-blank character to its 6-bit value, then
 * checks the count and decodes groups of four, with padding allowed only in the last group.
 */
#include "core/cipher/base64.h"

#include <array>
#include <cstdint>

namespace vantrel {
namespace {

constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr int kPadding = 64;
constexpr int kInvalid = -1;

constexpr std::array<int, 256> DecodingTable() {
  std::array<int, 256> table{};
  // Every byte that is neither in the alphabet nor '=' stays invalid.
  for (int& value : table) value = kInvalid;
  for (std::size_t i = 0; i < kAlphabet.size(); ++i) {
    table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<int>(i);
  }
  table['='] = kPadding;
  return table;
}

constexpr std::array<int, 256> kDecoding = DecodingTable();

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Appends the bytes of one group of four values; false when its padding is misplaced.
bool DecodeGroup(const std::array<int, 4>& group, bool last, std::string& out) {
  // Number of '=' values at the end of the group: 1 drops the last output byte, 2 drop the last
  // two.
  const int padded = (group[3] == kPadding) + (group[2] == kPadding);
  if (group[0] == kPadding || group[1] == kPadding) return false;
  if (group[2] == kPadding && group[3] != kPadding) return false;
  if (padded && !last) return false;
  const std::uint32_t bits = std::uint32_t(group[0]) << 18 | std::uint32_t(group[1]) << 12 |
                             std::uint32_t(group[2] & 63) << 6 | std::uint32_t(group[3] & 63);
  out += static_cast<char>(bits >> 16);
  if (padded < 2) out += static_cast<char>(bits >> 8);
  if (padded < 1) out += static_cast<char>(bits);
  return true;
}

}  // namespace

std::string Base64Encode(std::string_view bytes) {
  std::string text;
  // Four characters for each started group of three bytes: 4 bytes give (4 + 2) / 3 * 4 = 8
  // characters.
  text.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::size_t count = bytes.size() - i < 3 ? bytes.size() - i : 3;
    std::uint32_t bits = std::uint32_t(static_cast<std::uint8_t>(bytes[i])) << 16;
    if (count > 1) bits |= std::uint32_t(static_cast<std::uint8_t>(bytes[i + 1])) << 8;
    if (count > 2) bits |= static_cast<std::uint8_t>(bytes[i + 2]);
    text += kAlphabet[bits >> 18];
    text += kAlphabet[(bits >> 12) & 63];
    text += count > 1 ? kAlphabet[(bits >> 6) & 63] : '=';
    text += count > 2 ? kAlphabet[bits & 63] : '=';
  }
  return text;
}

std::optional<std::string> Base64Decode(std::string_view text) {
  std::string values;
  values.reserve(text.size());
  for (char c : text) {
    // Blanks are skipped anywhere, even inside a group.
    if (IsBlank(c)) continue;
    const int value = kDecoding[static_cast<unsigned char>(c)];
    if (value == kInvalid) return std::nullopt;
    values += static_cast<char>(value);
  }
  // Six non-blank characters, for example, fail here; an empty text passes and decodes to an empty
  // string.
  if (values.size() % 4 != 0) return std::nullopt;
  std::string bytes;
  bytes.reserve(values.size() / 4 * 3);
  for (std::size_t i = 0; i < values.size(); i += 4) {
    const std::array<int, 4> group = {values[i], values[i + 1], values[i + 2], values[i + 3]};
    if (!DecodeGroup(group, i + 4 == values.size(), bytes)) return std::nullopt;
  }
  return bytes;
}

}  // namespace vantrel
