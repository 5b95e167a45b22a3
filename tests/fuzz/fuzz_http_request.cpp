#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/net/http_request.h"

// Feeds the bytes in two pieces split at a point the input chooses, so that both the
// whole-buffer and the incremental paths are exercised, then builds the parameter list.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::size_t split = size > 0 ? data[0] % (size + 1) : 0;
  vantrel::HttpRequestParser parser(vantrel::HttpRequestLimits{256, 1024, 512});
  parser.Feed(bytes.substr(0, split));
  parser.Feed(bytes.substr(split));
  if (parser.state() == vantrel::HttpRequestParser::State::kComplete) {
    const auto& request = parser.request();
    if (request.body.size() > 512) __builtin_trap();
    vantrel::RequestParameters(request);
  }
  return 0;
}
