/*
 * Splits "host:port" text at its last colon; PortNumber checks that the part after it is a decimal
 * port.
 */
#include "core/net/host_port.h"

namespace vantrel {

std::optional<int> PortNumber(std::string_view digits) {
  // Five digits at most keep the sum within int, so "99999" fails the range check rather than
  // overflowing.
  if (digits.empty() || digits.size() > 5) return std::nullopt;
  int port = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    port = port * 10 + (c - '0');
  }
  if (port < 1 || port > 65535) return std::nullopt;
  return port;
}

HostPort ParseHostPort(std::string_view text, int defaultPort) {
  std::size_t colon = text.rfind(':');
  // A leading colon, as in ":80", leaves the whole text as host.
  if (colon == std::string_view::npos || colon == 0) return {std::string(text), defaultPort};
  std::optional<int> port = PortNumber(text.substr(colon + 1));
  if (!port) return {std::string(text), defaultPort};
  return {std::string(text.substr(0, colon)), *port};
}

}  // namespace vantrel
