/*
 * Writes a VS_VERSIONINFO resource as little-endian bytes: PutText writes NUL-terminated UTF-16,
 * Align pads to 4 bytes, and Node builds each block and patches in its length after its children
 * are appended. VersionResource builds the tree from its leaves up: a text node for each string
 * under one table keyed by language and code page, a Translation entry naming that same pair, and
 * then the root, which holds the fixed info and both branches.
 */
#include "version_resource.h"

namespace vantrel {
namespace {

constexpr std::uint32_t kFixedSignature = 0xFEEF04BD;
constexpr std::uint32_t kFixedStructVersion = 0x00010000;
constexpr std::uint32_t kFileFlagsMask = 0x3F;
constexpr std::uint32_t kOsNtWindows32 = 0x00040004;
constexpr std::uint32_t kFileTypeApplication = 1;
constexpr std::uint16_t kUnicodeCodePage = 1200;
constexpr std::uint16_t kBinary = 0;
constexpr std::uint16_t kText = 1;

void Put16(std::string& out, std::uint16_t value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>(value >> 8);
}

void Put32(std::string& out, std::uint32_t value) {
  Put16(out, static_cast<std::uint16_t>(value & 0xFFFF));
  Put16(out, static_cast<std::uint16_t>(value >> 16));
}

void PutText(std::string& out, const std::u16string& text) {
  for (char16_t c : text) Put16(out, static_cast<std::uint16_t>(c));
  Put16(out, 0);
}

void Align(std::string& out) {
  while (out.size() % 4 != 0) out += '\0';
}

// One node of the resource's tree: length, value length, type, key, value, children, each part
// starting on a 32-bit boundary. The value length counts characters for texts, bytes otherwise.
std::string Node(const std::u16string& key, std::uint16_t type, const std::string& value,
                 std::uint16_t valueLength, const std::vector<std::string>& children) {
  std::string node;
  // The length is a placeholder, overwritten at the end because it depends on the key, the value
  // and all the children.
  Put16(node, 0);
  Put16(node, valueLength);
  Put16(node, type);
  PutText(node, key);
  Align(node);
  node += value;
  for (const std::string& child : children) {
    // Each child starts on a 4-byte boundary; the node's own length does not count padding after
    // its last child, so a parent pads again before the next sibling.
    Align(node);
    node += child;
  }
  const auto length = static_cast<std::uint16_t>(node.size());
  node[0] = static_cast<char>(length & 0xFF);
  node[1] = static_cast<char>(length >> 8);
  return node;
}

std::string FixedInfo(const std::array<std::uint16_t, 4>& v) {
  const std::uint32_t high = (static_cast<std::uint32_t>(v[0]) << 16) | v[1];
  const std::uint32_t low = (static_cast<std::uint32_t>(v[2]) << 16) | v[3];
  std::string fixed;
  for (std::uint32_t field :
       {kFixedSignature, kFixedStructVersion, high, low, high, low, kFileFlagsMask, 0u,
        kOsNtWindows32, kFileTypeApplication, 0u, 0u, 0u}) {
    Put32(fixed, field);
  }
  return fixed;
}

// Gives eight upper-case hex digits, the language first and then the code page: 0x0409 with 1200
// (0x04B0) gives "040904B0".
std::u16string HexKey(std::uint16_t language, std::uint16_t codePage) {
  static const char kHex[] = "0123456789ABCDEF";
  const std::uint32_t value = (static_cast<std::uint32_t>(language) << 16) | codePage;
  std::u16string key;
  for (int shift = 28; shift >= 0; shift -= 4)
    key += static_cast<char16_t>(kHex[(value >> shift) & 15]);
  return key;
}

}  // namespace

std::string VersionResource(const VersionTexts& texts) {
  std::vector<std::string> strings;
  for (const auto& [name, value] : texts.strings) {
    std::string text;
    PutText(text, value);
    // For a text value, the value length counts UTF-16 characters including the terminating NUL,
    // so "1.0" gives 4.
    strings.push_back(Node(name, kText, text, static_cast<std::uint16_t>(value.size() + 1), {}));
  }
  const std::string table = Node(HexKey(kVersionLanguage, kUnicodeCodePage), kText, "", 0, strings);
  const std::string stringInfo = Node(u"StringFileInfo", kText, "", 0, {table});
  std::string translation;
  Put16(translation, kVersionLanguage);
  Put16(translation, kUnicodeCodePage);
  const std::string var = Node(u"Translation", kBinary, translation, 4, {});
  const std::string varInfo = Node(u"VarFileInfo", kText, "", 0, {var});
  const std::string fixed = FixedInfo(texts.version);
  return Node(u"VS_VERSION_INFO", kBinary, fixed, static_cast<std::uint16_t>(fixed.size()),
              {stringInfo, varInfo});
}

}  // namespace vantrel
