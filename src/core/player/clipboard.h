#pragma once
#include <string>
#include <string_view>

namespace vantrel::player {

// The system's clipboard as text fields use it: Ctrl+C and Ctrl+X put text there, Ctrl+V takes
// it. The host gives the engine one; without it those keys do nothing.
class Clipboard {
 public:
  virtual ~Clipboard() = default;
  // Empty when the clipboard holds no text.
  virtual std::u16string Text() = 0;
  virtual void SetText(std::u16string_view text) = 0;
};

}  // namespace vantrel::player
