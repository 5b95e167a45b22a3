#include "net/udp_socket.h"

// clang-format off
#include <winsock2.h>
#include <ws2tcpip.h>
// clang-format on

#include <chrono>

#include "core/failure.h"
#include "net/tcp_stream.h"

namespace vantrel {
namespace {

constexpr int kSliceMs = 250;
constexpr int kLargestDatagram = 65536;

}  // namespace

UdpSocket::UdpSocket(int port, int receiveBuffer) {
  SOCKET s = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
  if (s == INVALID_SOCKET) {
    throw Failure("Cannot make a UDP socket: " + SocketErrorText(WSAGetLastError()) + ".");
  }
  if (receiveBuffer > 0) {
    setsockopt(s, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&receiveBuffer),
               sizeof receiveBuffer);
  }
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_ANY);
  address.sin_port = htons(static_cast<u_short>(port));
  int length = sizeof address;
  if (bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == SOCKET_ERROR ||
      getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) == SOCKET_ERROR) {
    int error = WSAGetLastError();
    closesocket(s);
    throw Failure("Cannot listen on UDP port " + std::to_string(port) + ": " +
                  SocketErrorText(error) + ".");
  }
  // Reads wait a slice at a time, so that a cancel is seen; a blocking read with a time-out
  // costs the system far less per datagram than a select before each read.
  DWORD slice = kSliceMs;
  setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&slice), sizeof slice);
  socket_ = static_cast<std::uintptr_t>(s);
  port_ = ntohs(address.sin_port);
}

UdpSocket::~UdpSocket() {
  closesocket(static_cast<SOCKET>(socket_));
}

void UdpSocket::SendTo(const UdpPeer& peer, const std::string& datagram) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = peer.address;
  address.sin_port = htons(static_cast<u_short>(peer.port));
  if (sendto(static_cast<SOCKET>(socket_), datagram.data(), static_cast<int>(datagram.size()), 0,
             reinterpret_cast<sockaddr*>(&address), sizeof address) == SOCKET_ERROR) {
    throw Failure("Cannot send to the TFTP peer: " + SocketErrorText(WSAGetLastError()) + ".");
  }
}

std::optional<UdpSocket::Received> UdpSocket::Receive(int timeoutMs, const FetchCancel* cancel) {
  SOCKET s = static_cast<SOCKET>(socket_);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  std::string buffer(kLargestDatagram, '\0');
  for (;;) {
    if (cancel && cancel->Cancelled()) {
      throw NetFailure(NetFailureKind::kCancelled, "The transfer was aborted.");
    }
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    sockaddr_in from{};
    int length = sizeof from;
    int got = recvfrom(s, buffer.data(), kLargestDatagram, 0, reinterpret_cast<sockaddr*>(&from),
                       &length);
    // A slice without a datagram, or an ICMP "port unreachable" from an earlier send (shown as
    // a reset): wait on.
    if (got == SOCKET_ERROR) continue;
    buffer.resize(static_cast<std::size_t>(got));
    return Received{std::move(buffer), {from.sin_addr.s_addr, ntohs(from.sin_port)}};
  }
}

}  // namespace vantrel
