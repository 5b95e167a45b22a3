/*
 * Converts between narrow and wide text in two passes: the first call, with no buffer, gets the
 * length, and the second fills a string of exactly that size. Empty input returns empty at once,
 * since a zero length would make the conversion calls fail.
 */
#include "platform/text.h"

#include <windows.h>

namespace vantrel {

std::wstring ToWide(std::string_view text, unsigned codePage) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  const int n = MultiByteToWideChar(codePage, 0, text.data(), size, nullptr, 0);
  std::wstring wide(n, L'\0');
  MultiByteToWideChar(codePage, 0, text.data(), size, wide.data(), n);
  return wide;
}

std::string ToNarrow(std::wstring_view wide, unsigned codePage) {
  if (wide.empty()) return {};
  const int size = static_cast<int>(wide.size());
  const int n = WideCharToMultiByte(codePage, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
  std::string narrow(n, '\0');
  WideCharToMultiByte(codePage, 0, wide.data(), size, narrow.data(), n, nullptr, nullptr);
  return narrow;
}

std::wstring ToWide(std::string_view ansi) {
  return ToWide(ansi, CP_ACP);
}

std::string ToAnsi(std::wstring_view wide) {
  return ToNarrow(wide, CP_ACP);
}

}  // namespace vantrel
