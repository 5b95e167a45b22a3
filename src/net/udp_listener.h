#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "core/net/udp_message.h"
#include "net/winsock.h"

namespace vantrel {

// The UDP listener (IdUDPServer1): a thread that reads datagrams on every local IPv4 interface,
// decodes each one and hands its variables to the main thread, waiting until they are set before
// it reads the next, so the movie sees datagrams one at a time in arrival order. Datagrams over
// kMaxUdpDatagram bytes and failed reads are dropped; the listener goes on.
class UdpListener {
 public:
  using Deliver = std::function<void(const std::vector<UdpVariable>&)>;
  // `deliver` runs on the main thread.
  explicit UdpListener(Deliver deliver);
  ~UdpListener();
  UdpListener(const UdpListener&) = delete;
  UdpListener& operator=(const UdpListener&) = delete;

  // Listens. The port of the first start stays the listener's port for good, also when that
  // start fails; later ports are ignored. A port that is in use or not allowed throws Failure and
  // leaves the listener stopped.
  void Start(int port);
  // Stops listening and joins the thread, running the main-thread calls it waits for meanwhile.
  void Stop();

  bool Active() const { return session_ != nullptr; }
  // The port listened on (useful when the first port was 0); 0 while stopped.
  int ListeningPort() const;

  struct Session;

 private:
  WinsockUser winsock_;
  Deliver deliver_;
  std::shared_ptr<Session> session_;
  bool portFixed_ = false;
  int port_ = 0;
};

}  // namespace vantrel
