#include "player/system_clipboard.h"

#include <cstring>

namespace vantrel {
namespace {

// Another program may hold the clipboard for a moment; a few short tries, then none.
bool OpenWithRetries(HWND owner) {
  constexpr int kTries = 5;
  for (int i = 0; i < kTries; ++i) {
    if (OpenClipboard(owner)) return true;
    Sleep(10);
  }
  return false;
}

}  // namespace

std::u16string SystemClipboard::Text() {
  if (!IsClipboardFormatAvailable(CF_UNICODETEXT) || !OpenWithRetries(owner_)) return {};
  std::u16string text;
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    if (auto* units = static_cast<const char16_t*>(GlobalLock(data))) {
      // The text ends at its terminator or at the end of its block, whichever comes first.
      size_t capacity = GlobalSize(data) / sizeof(char16_t);
      size_t length = 0;
      while (length < capacity && units[length] != 0) ++length;
      text.assign(units, length);
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return text;
}

void SystemClipboard::SetText(std::u16string_view text) {
  if (!OpenWithRetries(owner_)) return;
  EmptyClipboard();
  size_t bytes = (text.size() + 1) * sizeof(char16_t);
  if (HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes)) {
    if (void* target = GlobalLock(block)) {
      std::memcpy(target, text.data(), text.size() * sizeof(char16_t));
      static_cast<char16_t*>(target)[text.size()] = 0;
      GlobalUnlock(block);
      // The system owns the block once it is set.
      if (!SetClipboardData(CF_UNICODETEXT, block)) GlobalFree(block);
    } else {
      GlobalFree(block);
    }
  }
  CloseClipboard();
}

}  // namespace vantrel
