/*
 * Wraps Winsock for the rest of the program. WinsockUser ties startup and cleanup to its own
 * lifetime. SocketErrorText turns an error code into text a user can read, and ResolveIpv4 uses
 * that text when a host lookup fails.
 */
#include "net/winsock.h"

// clang-format off
#include <winsock2.h>
#include <ws2tcpip.h>
// clang-format on

#include "core/failure.h"
#include "platform/system_error.h"

namespace vantrel {

WinsockUser::WinsockUser() {
  WSADATA data;
  WSAStartup(MAKEWORD(2, 2), &data);
}

WinsockUser::~WinsockUser() {
  WSACleanup();
}

std::string SocketErrorText(int error) {
  std::string reason;
  // The two port errors get fixed wording. Any other code uses the system's message, or a generic
  // phrase when that message is empty. For example, WSAEADDRINUSE (10048) reads "the port is in
  // use (Winsock error 10048)".
  if (error == WSAEADDRINUSE) {
    reason = "the port is in use";
  } else if (error == WSAEACCES) {
    reason = "the port is not allowed";
  } else {
    reason = SystemReason(static_cast<unsigned long>(error));
  }
  if (reason.empty()) reason = "the network refused";
  return reason + " (Winsock error " + std::to_string(error) + ")";
}

unsigned long ResolveIpv4(const std::string& host) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  addrinfo* found = nullptr;
  int error = getaddrinfo(host.c_str(), nullptr, &hints, &found);
  if (error != 0 || !found) {
    throw Failure("Cannot resolve the host \"" + host + "\": " + SocketErrorText(error) + ".");
  }
  // The hints limit results to AF_INET, so ai_addr is a sockaddr_in. Only the first result is
  // used, and its address is copied out before freeaddrinfo releases the list.
  unsigned long address = reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr.s_addr;
  freeaddrinfo(found);
  return address;
}

}  // namespace vantrel
