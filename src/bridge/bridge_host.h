#pragma once
#include <windows.h>

#include <string>
#include <string_view>

#include "core/bridge/call.h"
#include "core/bridge/command_host.h"
#include "shell/player_control.h"

namespace vantrel {

// The program around the commands: the player (ShockwaveFlash1) whose variables the commands
// read and write, the window the error report is modal to, and the locale's number separators.
// Windows command families reach it from their call with HostOf(call).
class BridgeHost : public CommandHost {
 public:
  BridgeHost(PlayerControl& player, HWND owner);

  // Texts cross to the player as wide texts; characters outside the ANSI code page are lost.
  std::string GetVariable(std::string_view name) override;
  void SetVariable(std::string_view name, std::string_view value) override;
  int FrameNum() override;
  ErrorChoice ShowErrorReport(const std::string& text) override;
  // Ends the process at once: no close request, no fade-out, nothing of the window's clean-up.
  void Terminate() override;
  NumberSeparators Separators() const override { return separators_; }
  void RunCommand(CommandHandler handler, Call& call) override;

  PlayerControl& Player() { return player_; }
  HWND Owner() const { return owner_; }

 private:
  PlayerControl& player_;
  HWND owner_;
  NumberSeparators separators_;
};

// The host of a call that the Windows dispatcher runs.
inline BridgeHost& HostOf(Call& call) {
  return static_cast<BridgeHost&>(call.Host());
}

}  // namespace vantrel
