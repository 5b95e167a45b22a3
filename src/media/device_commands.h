#pragma once
#include <memory>
#include <vector>

#include "core/bridge/command_table.h"
#include "media/device_calls.h"
#include "media/joystick.h"

namespace vantrel {

class BridgeHost;

// The device family's state, owned by the host for the program's life: the system calls it goes
// through and the joystick components made so far (JoystickComponent is the latest).
class Devices {
 public:
  explicit Devices(BridgeHost& host);
  Devices(BridgeHost& host, std::unique_ptr<DeviceCalls> calls);

  DeviceCalls& Calls() { return *calls_; }
  std::vector<std::unique_ptr<Joystick>>& Joysticks() { return joysticks_; }

 private:
  std::unique_ptr<DeviceCalls> calls_;
  // Declared after the calls: the components release their capture through them.
  std::vector<std::unique_ptr<Joystick>> joysticks_;
};

// "joystickon", "joystickoff", "say", "setwavevolume", "setwavebalance", "setwavevolume_adv",
// "printvar", "opencdtray", "closecdtray" and "getcddrive".
void RegisterDeviceCommands(CommandTable& table);

}  // namespace vantrel
