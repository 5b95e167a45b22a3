#pragma once
#include <string>
#include <string_view>

namespace vantrel {

struct HostPort {
  std::string host;
  int port = 0;
};

// "host" with the default port, or "host:port" when the text after the last colon is a port
// number (1 to 65535); anything else is all host.
HostPort ParseHostPort(std::string_view text, int defaultPort);

}  // namespace vantrel
