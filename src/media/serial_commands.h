#pragma once
#include <string>
#include <string_view>

#include "core/bridge/command_table.h"
#include "core/media/serial_framing.h"
#include "media/serial_port.h"

namespace vantrel {

class BridgeHost;

// The serial family's state, owned by the host for the program's life: the port (CiaComPort1),
// the movie variable that receives its data (SerialDataVar) and the echo switch (SerialEcho).
class SerialComms {
 public:
  explicit SerialComms(BridgeHost& host);

  SerialPort& Port() { return port_; }
  // Closes the port; bytes of an unfinished line or block are dropped with it.
  void Close();
  std::string serialDataVar;
  bool serialEcho = false;

 private:
  // CiaComPort1DataAvailable: each piece replaces the data variable's value, and is sent back
  // when echo is on.
  void DataAvailable(std::string_view bytes);
  void PortLost();

  BridgeHost& host_;
  SerialFramer framer_;
  SerialPort port_;
};

// "comport_open", "comport_close", "comport_send", the line and break commands, the delivery
// modes, "comport_echo" and "comport_getports".
void RegisterSerialCommands(CommandTable& table);

}  // namespace vantrel
