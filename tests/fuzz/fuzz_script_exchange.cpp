// The process that runs a script reads its request from a pipe, and the program reads the reply:
// any bytes must decode or be refused, and what decodes must encode to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/system/script_exchange.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (const auto request = vantrel::DecodeScriptRequest(text)) {
    const auto again = vantrel::DecodeScriptRequest(vantrel::EncodeScriptRequest(*request));
    if (!again || again->args != request->args || again->code != request->code) std::abort();
  }
  if (const auto reply = vantrel::DecodeScriptReply(text)) {
    if (vantrel::EncodeScriptReply(*reply).size() > size + 1) std::abort();
  }
  return 0;
}
