/*
 * Reads and edits the access-key markers of menu captions: stripping them, finding the key, and
 * adding one that does not clash with keys already taken.
 */
#include "core/text/menu_captions.h"

#include "core/text/ascii.h"

namespace vantrel {
namespace {

bool IsKeyCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

}  // namespace

std::string WithoutAccessKeyMarkers(std::string_view caption) {
  std::string out;
  out.reserve(caption.size());
  for (std::size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] != '&') {
      out += caption[i];
    } else if (i + 1 < caption.size()) {
      // "A&&B" reads "A&B" and "&File" reads "File"; a lone "&" at the end is dropped.
      out += caption[++i];  // the key, or the "&" that "&&" stands for
    }
  }
  return out;
}

std::string WithoutFirstAmpersand(std::string_view caption) {
  std::string out(caption);
  const std::size_t first = out.find('&');
  // Unlike WithoutAccessKeyMarkers, this leaves later markers in place: "&A&B" becomes "A&B".
  if (first != std::string::npos) out.erase(first, 1);
  return out;
}

char AccessKeyOf(std::string_view caption) {
  for (std::size_t i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != '&') continue;
    if (caption[i + 1] != '&') return AsciiLower(caption[i + 1]);
    // Skips the second "&" of a pair, so "Save && &Quit" gives 'q'; a lone "&" at the end gives no
    // key.
    ++i;
  }
  return 0;
}

std::string WithAccessKey(std::string_view caption, std::string_view usedKeys) {
  std::string out(caption);
  if (AccessKeyOf(caption) != 0) return out;
  for (std::size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] == '&') {
      // The caption has no key here, so any "&" belongs to "&&" or is the last byte.
      ++i;  // "&&", or a lone "&" at the end
      continue;
    }
    if (IsKeyCharacter(caption[i]) && usedKeys.find(AsciiLower(caption[i])) == usedKeys.npos) {
      // "Open" with "o" already used becomes "O&pen"; letters outside A-Z never get a key.
      out.insert(i, 1, '&');
      return out;
    }
  }
  return out;
}

}  // namespace vantrel
