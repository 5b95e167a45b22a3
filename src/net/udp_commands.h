#pragma once
#include <string>

#include "core/bridge/command_table.h"
#include "net/udp_listener.h"

namespace vantrel {

class BridgeHost;

// The UDP family's state, owned by the host for the program's life: the listener
// (IdUDPServer1), which writes each datagram's variables into the movie, and PingReplyAddress.
class UdpMessaging {
 public:
  explicit UdpMessaging(BridgeHost& host);

  UdpListener& Listener() { return listener_; }
  std::string pingReplyAddress;

 private:
  UdpListener listener_;
};

// "socketsend", "socketlistenon", "socketlistenoff", "checkconnection", "checkconnection_adv",
// "checkconnection_ping" and "getipaddress".
void RegisterUdpCommands(CommandTable& table);

}  // namespace vantrel
