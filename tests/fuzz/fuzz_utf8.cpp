// The UTF-8 file commands decode whatever a file holds: any bytes must decode without reading
// outside them, and whatever the decoder yields must encode and decode to itself.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/text/utf8.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::u16string text = vantrel::DecodeUtf8Units(bytes);
  if (text.size() > size) std::abort();
  if (vantrel::DecodeUtf8Units(vantrel::EncodeUtf8Units(text)) != text) std::abort();
  return 0;
}
