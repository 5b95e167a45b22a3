#pragma once
#include "core/bridge/command_table.h"
#include "net/remote_control_player.h"
#include "net/remote_control_server.h"

namespace vantrel {

class BridgeHost;

// The remote-control family's state, owned by the host for the program's life: the server
// (IdHTTPServer1) with HttpResumeFlag and HttpResponseText. Destroying it stops the server and
// releases held requests with the current response text.
class RemoteControl {
 public:
  explicit RemoteControl(BridgeHost& host);

  RemoteControlServer& Server() { return server_; }

 private:
  MainThreadRemotePlayer player_;
  RemoteControlServer server_;
};

// "starthttp", "stophttp", "sethttpresponse" and "httpresume".
void RegisterRemoteControlCommands(CommandTable& table);

}  // namespace vantrel
