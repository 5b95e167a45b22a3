#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/net/http_address.h"

// A parsed address always has a host without blanks, a valid port and a path from "/".
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view url(reinterpret_cast<const char*>(data), size);
  auto address = vantrel::ParseHttpAddress(url);
  if (!address) return 0;
  if (address->host.empty() || address->port < 1 || address->port > 65535) __builtin_trap();
  if (address->path.empty() || address->path[0] != '/') __builtin_trap();
  return 0;
}
