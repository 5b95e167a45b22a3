#include "net/ping.h"

// clang-format off
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
#include <iphlpapi.h>
#include <icmpapi.h>
// clang-format on

#include <vector>

#include "core/failure.h"
#include "net/winsock.h"
#include "platform/system_error.h"

namespace vantrel {
namespace {

// The request's data area: "h", the rest left zero.
constexpr DWORD kDataSize = 32;
constexpr char kNoAnswer[] = "0.0.0.0";

std::string Dotted(IPAddr address) {
  in_addr in{};
  in.s_addr = address;
  char text[INET_ADDRSTRLEN] = {};
  return inet_ntop(AF_INET, &in, text, sizeof text) ? text : kNoAnswer;
}

}  // namespace

std::string PingReplyAddress(const std::string& host, unsigned timeoutMs) {
  WinsockUser winsock;
  IPAddr address = ResolveIpv4(host);
  HANDLE icmp = IcmpCreateFile();
  if (icmp == INVALID_HANDLE_VALUE) {
    throw Failure("Cannot send a ping: " + SystemMessage(GetLastError()) + ".");
  }
  char data[kDataSize] = {'h'};
  std::vector<char> replies(sizeof(ICMP_ECHO_REPLY) + kDataSize + 8 + 1024);
  DWORD count = IcmpSendEcho(icmp, address, data, kDataSize, nullptr, replies.data(),
                             static_cast<DWORD>(replies.size()), timeoutMs);
  IcmpCloseHandle(icmp);
  if (count == 0) return kNoAnswer;
  return Dotted(reinterpret_cast<const ICMP_ECHO_REPLY*>(replies.data())->Address);
}

}  // namespace vantrel
