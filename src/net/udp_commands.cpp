/*
 * Implements the UDP messaging and connectivity commands and the host-owned UdpMessaging state.
 * socketsend opens a fresh socket for each datagram. socketlistenon and socketlistenoff drive the
 * single UdpListener, whose delivery callback, built in the UdpMessaging constructor, writes each
 * decoded variable into the host. The connection checks query WinINet, send a ping or resolve the
 * local host name. The network calls run inside WaitForNetwork, and the results go into the named
 * movie variable after it returns.
 */
#include "net/udp_commands.h"

// clang-format off
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
#include <wininet.h>
// clang-format on

#include <algorithm>

#include "bridge/bridge_host.h"
#include "core/bridge/call.h"
#include "core/failure.h"
#include "net/network_wait.h"
#include "net/ping.h"
#include "net/winsock.h"

namespace vantrel {
namespace {

// pingReplyAddress holds this while a ping waits. It holds kNoAnswer after a failed ping, and
// checkconnection_ping reports "false" whenever the address equals kNoAnswer.
constexpr char kNoReplyYet[] = "no";
constexpr char kNoAnswer[] = "0.0.0.0";

UdpMessaging& UdpOf(Call& call) {
  return HostOf(call).Family<UdpMessaging>();
}

// Ports are parsed with StrictInt and have no empty-means-default rule, unlike the TFTP commands.
// Values outside 0 to 65535 throw Failure.
int PortArg(Call& call, int k) {
  int port = call.StrictInt(call.ResolveArg(k));
  if (port < 0 || port > 65535) {
    throw Failure("Port " + std::to_string(port) + " is not a valid port number.");
  }
  return port;
}

// Each send makes its own socket, which is never bound, so the system picks the source port at
// sendto. The socket is closed whether or not the send worked.
void SendDatagram(const std::string& host, int port, const std::string& message) {
  WinsockUser winsock;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = ResolveIpv4(host);
  address.sin_port = htons(static_cast<u_short>(port));
  SOCKET sender = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
  int sent = sender == INVALID_SOCKET
                 ? SOCKET_ERROR
                 : sendto(sender, message.data(), static_cast<int>(message.size()), 0,
                          reinterpret_cast<const sockaddr*>(&address), sizeof address);
  // The error code is read before closesocket, which could replace it. When socket() itself
  // failed, the code holds that failure.
  int error = WSAGetLastError();
  if (sender != INVALID_SOCKET) closesocket(sender);
  if (sent == SOCKET_ERROR) {
    throw Failure("Cannot send to " + host + ":" + std::to_string(port) + ": " +
                  SocketErrorText(error) + ".");
  }
}

void SocketSend(Call& call) {
  std::string host = call.ResolveArg(1);
  int port = PortArg(call, 2);
  std::string message = call.ResolveArg(3);
  WaitForNetwork(call, [&] { SendDatagram(host, port, message); });
}

void SocketListenOn(Call& call) {
  // Stop runs first, so a running listener is replaced. Start keeps the port of the first start,
  // so a later port is still checked but otherwise ignored.
  UdpListener& listener = UdpOf(call).Listener();
  listener.Stop();
  listener.Start(PortArg(call, 1));
}

void SocketListenOff(Call& call) {
  UdpOf(call).Listener().Stop();
}

void CheckConnection(Call& call) {
  DWORD flags = 0;
  call.SetVariable(call.NameArg(1), InternetGetConnectedState(&flags, 0) ? "true" : "false");
}

void CheckConnectionAdv(Call& call) {
  DWORD flags = 0;
  std::string text;
  if (!InternetGetConnectedState(&flags, 0)) {
    text = "Not connected";
  } else {
    // Each later kind replaces the earlier: proxy over modem over LAN.
    if (flags & INTERNET_CONNECTION_LAN) text = "Connected through LAN";
    if (flags & INTERNET_CONNECTION_MODEM) text = "Connected through Modem";
    if (flags & INTERNET_CONNECTION_PROXY) text = "Proxy server configured";
  }
  call.SetVariable(call.NameArg(1), text);
}

void CheckConnectionPing(Call& call) {
  std::string host = call.ResolveArg(1);
  // A negative time-out is clamped to 0 before the cast to unsigned.
  int timeoutMs = std::max(0, call.StrictInt(call.ResolveArg(2)));
  std::string& reply = UdpOf(call).pingReplyAddress;
  reply = kNoReplyYet;
  std::string answered;
  WaitForNetwork(call, [&] {
    try {
      // A Failure from the ping becomes the no-answer address, so the command reports "false"
      // instead of failing.
      answered = PingReplyAddress(host, static_cast<unsigned>(timeoutMs));
    } catch (const Failure&) {
      answered = kNoAnswer;
    }
  });
  reply = answered;
  call.SetVariable(call.NameArg(3), reply != kNoAnswer ? "true" : "false");
}

// The last IPv4 address of the local host name, dotted; empty when the name does not resolve.
std::string LocalAddress() {
  WinsockUser winsock;
  char name[256] = {};
  if (gethostname(name, sizeof name) != 0) return "";
  addrinfo hints{};
  hints.ai_family = AF_INET;
  addrinfo* found = nullptr;
  if (getaddrinfo(name, nullptr, &hints, &found) != 0) return "";
  std::string last;
  // Each formatted address overwrites `last`, so the one latest in getaddrinfo's order is
  // returned. An address that inet_ntop cannot format is skipped.
  for (addrinfo* entry = found; entry; entry = entry->ai_next) {
    char text[INET_ADDRSTRLEN] = {};
    auto* address = reinterpret_cast<sockaddr_in*>(entry->ai_addr);
    if (inet_ntop(AF_INET, &address->sin_addr, text, sizeof text)) last = text;
  }
  freeaddrinfo(found);
  return last;
}

void GetIpAddress(Call& call) {
  std::string address;
  WaitForNetwork(call, [&] { address = LocalAddress(); });
  call.SetVariable(call.NameArg(1), address);
}

constexpr CommandEntry kCommands[] = {
    {"socketsend", "1: host name or address; 2: port (StrictInt); 3: message (all resolved)", "",
     "Sends the message's bytes as one UDP datagram from a free local port; nothing is awaited.",
     SocketSend},
    {"socketlistenon", "1: port (resolved, StrictInt)", "",
     "Stops the UDP listener if it listens, then listens on every local interface; each datagram "
     "received (8192 bytes at most) sets the movie variables it names as name@eq@value pieces "
     "joined by &. The port of the first start stays in force; 0 lets the system choose.",
     SocketListenOn},
    {"socketlistenoff", "none", "", "Stops the UDP listener.", SocketListenOff},
    {"checkconnection", "1: result variable (name)", "\"true\" or \"false\"",
     "Whether the system reports an internet connection.", CheckConnection},
    {"checkconnection_adv", "1: result variable (name)",
     "\"Not connected\", \"Connected through LAN\", \"Connected through Modem\", \"Proxy server "
     "configured\" or empty",
     "How the system reports the internet connection; a configured proxy wins over a modem, a "
     "modem over a LAN.",
     CheckConnectionAdv},
    {"checkconnection_ping",
     "1: host name or address (resolved); 2: time-out in ms (resolved, StrictInt); 3: result "
     "variable (name)",
     "\"true\" or \"false\"",
     "Sends one ICMP echo request and waits up to the time-out: any answer to it counts (a "
     "router's unreachable report too); no answer, or a host that does not resolve, gives "
     "\"false\".",
     CheckConnectionPing},
    {"getipaddress", "1: result variable (name)", "the address, or empty",
     "The last IPv4 address of the local host name, dotted.", GetIpAddress},
};

}  // namespace

UdpMessaging::UdpMessaging(BridgeHost& host)
    : listener_([&host](const std::vector<UdpVariable>& variables) {
        for (const UdpVariable& variable : variables) {
          // Variables are set in datagram order. If the host refuses one, it throws, and the
          // listener drops the rest of that datagram while the earlier variables stay set.
          host.SetVariable(variable.name, variable.value);
        }
      }) {}

void RegisterUdpCommands(CommandTable& table) {
  table.AddFamily("UDP messaging and connectivity checks", kCommands);
}

}  // namespace vantrel
