#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace vantrel {

struct HostPort {
  std::string host;
  int port = 0;
};

// A port number written in decimal (1 to 65535, at most five digits); nothing otherwise.
std::optional<int> PortNumber(std::string_view digits);

// "host" with the default port, or "host:port" when the text after the last colon is a port
// number (1 to 65535); anything else is all host.
HostPort ParseHostPort(std::string_view text, int defaultPort);

}  // namespace vantrel
