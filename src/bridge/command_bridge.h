#pragma once
#include <windows.h>

#include <string>

#include "bridge/bridge_host.h"
#include "core/bridge/command_table.h"
#include "core/bridge/dispatch_state.h"

namespace vantrel {

// The command bridge of the main window: owns the dispatcher's state (ArgIndex, TrapErrors)
// and the host the commands see, and runs every fscommand of the movie.
class CommandBridge {
 public:
  // `standardTable`: the commands called without the "vantrel." prefix; null for none.
  CommandBridge(PlayerControl& player, HWND owner, const CommandTable& table,
                HostWindow* window = nullptr, const CommandTable* standardTable = nullptr);

  // The settings may switch the un-prefixed commands off: such names are then ignored.
  void SetStandardCommandsOn(bool on) { standardOn_ = on; }

  // The handler of the player's FSCommand event: converts both texts to ANSI and runs the
  // command to completion on the calling (main) thread.
  void ShockwaveFlash1FSCommand(const std::wstring& command, const std::wstring& args);

  DispatchState& State() { return state_; }
  BridgeHost& Host() { return host_; }

 private:
  const CommandTable& table_;
  const CommandTable* standardTable_;
  bool standardOn_ = true;
  BridgeHost host_;
  DispatchState state_;
};

}  // namespace vantrel
