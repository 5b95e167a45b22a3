#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "net/http_fetch.h"
#include "net/winsock.h"

namespace vantrel {

// An IPv4 address and port, the address in network byte order.
struct UdpPeer {
  unsigned long address = 0;
  int port = 0;
  bool operator==(const UdpPeer&) const = default;
};

// A UDP socket for request-and-answer protocols (TFTP): bound to a port (0: any free one),
// receiving with a time-out in slices that look at the cancel.
class UdpSocket {
 public:
  // Binds to the port on every local interface; throws Failure when it cannot.
  explicit UdpSocket(int port, int receiveBuffer = 0);
  ~UdpSocket();
  UdpSocket(const UdpSocket&) = delete;
  UdpSocket& operator=(const UdpSocket&) = delete;

  void SendTo(const UdpPeer& peer, const std::string& datagram);
  struct Received {
    std::string datagram;
    UdpPeer from;
  };
  // The next datagram, or nothing once the time-out has passed. Fails when cancelled.
  std::optional<Received> Receive(int timeoutMs, const FetchCancel* cancel);
  int Port() const { return port_; }

 private:
  WinsockUser winsock_;
  std::uintptr_t socket_;
  int port_ = 0;
};

}  // namespace vantrel
