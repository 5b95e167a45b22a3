#pragma once
#include <string>

namespace vantrel {

// Keeps Winsock started for as long as it lives.
class WinsockUser {
 public:
  WinsockUser();
  ~WinsockUser();
  WinsockUser(const WinsockUser&) = delete;
  WinsockUser& operator=(const WinsockUser&) = delete;
};

// Why a Winsock call failed, in words a movie author can act on, with the error code.
std::string SocketErrorText(int error);

// The IPv4 address of a host name or dotted address, in network byte order. Throws Failure
// naming the host when it does not resolve.
unsigned long ResolveIpv4(const std::string& host);

}  // namespace vantrel
