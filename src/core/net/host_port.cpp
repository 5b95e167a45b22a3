#include "core/net/host_port.h"

namespace vantrel {

HostPort ParseHostPort(std::string_view text, int defaultPort) {
  std::size_t colon = text.rfind(':');
  if (colon == std::string_view::npos || colon == 0) return {std::string(text), defaultPort};
  std::string_view digits = text.substr(colon + 1);
  if (digits.empty() || digits.size() > 5) return {std::string(text), defaultPort};
  int port = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return {std::string(text), defaultPort};
    port = port * 10 + (c - '0');
  }
  if (port < 1 || port > 65535) return {std::string(text), defaultPort};
  return {std::string(text.substr(0, colon)), port};
}

}  // namespace vantrel
