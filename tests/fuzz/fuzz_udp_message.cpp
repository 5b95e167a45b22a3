#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/net/udp_message.h"

// Every decoded value is trimmed and no longer than the datagram with its added line ends.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view datagram(reinterpret_cast<const char*>(data), size);
  for (const vantrel::UdpVariable& variable : vantrel::DecodeUdpMessage(datagram)) {
    const std::string& value = variable.value;
    if (value.size() > 2 * size) __builtin_trap();
    if (!value.empty() && (static_cast<unsigned char>(value.front()) <= ' ' ||
                           static_cast<unsigned char>(value.back()) <= ' ')) {
      __builtin_trap();
    }
  }
  return 0;
}
