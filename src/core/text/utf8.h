#pragma once
#include <string>
#include <string_view>

namespace vantrel {

// The UTF-8 file commands' own codec. Encoding takes each 16-bit unit on its own (below 0x80 one
// byte, below 0x800 two, otherwise three), so a surrogate pair becomes two three-byte sequences.
std::string EncodeUtf8Units(std::u16string_view text);

// Decodes by the lead byte's count of following bytes (up to five) without checking them. Values
// up to 0xFFFF give one unit, larger ones up to 2^31 - 1 a surrogate pair (kept to 16 bits each),
// anything larger U+FFFD. A sequence cut off by the end of the bytes gives U+FFFD. A byte-order
// mark is kept as U+FEFF.
std::u16string DecodeUtf8Units(std::string_view bytes);

}  // namespace vantrel
