#pragma once
#include <windows.h>

#include "core/player/clipboard.h"

namespace vantrel {

// The Windows clipboard as Unicode text (CF_UNICODETEXT), owned by the player's window.
class SystemClipboard final : public player::Clipboard {
 public:
  explicit SystemClipboard(HWND owner) : owner_(owner) {}
  std::u16string Text() override;
  void SetText(std::u16string_view text) override;

 private:
  HWND owner_;
};

}  // namespace vantrel
