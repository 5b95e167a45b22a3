#pragma once
#include <windows.h>

#include <memory>
#include <string>
#include <string_view>

#include "bridge/host_window.h"
#include "core/bridge/call.h"
#include "core/bridge/command_host.h"
#include "player/player_control.h"

namespace vantrel {

// The program around the commands: the player (ShockwaveFlash1) whose variables the commands
// read and write, the window the error report is modal to, and the locale's number separators.
// Windows command families reach it from their call with HostOf(call).
class BridgeHost : public CommandHost {
 public:
  // Without a window (in tests of the bridge alone), Window() fails.
  BridgeHost(PlayerControl& player, HWND owner, HostWindow* window = nullptr);
  ~BridgeHost();

  // Texts cross to the player as wide texts; characters outside the ANSI code page are lost.
  std::string GetVariable(std::string_view name) override;
  void SetVariable(std::string_view name, std::string_view value) override;
  int FrameNum() override;
  ErrorChoice ShowErrorReport(const std::string& text) override;
  // Ends the process at once: no close request, no fade-out, nothing of the window's clean-up.
  void Terminate() override;
  NumberSeparators Separators() const override { return separators_; }
  void RunCommand(CommandHandler handler, Call& call) override;
  // The running call's argument string as the player sent it (the dispatcher sets it).
  const std::u16string* WideArgs() override { return wideArgs_; }
  void SetWideArgs(const std::u16string* args) { wideArgs_ = args; }
  bool SetWideVariable(std::string_view name, std::u16string_view value) override;

  PlayerControl& Player() { return player_; }
  HWND Owner() const { return owner_; }
  HostWindow& Window() const;

  // A family's state that is made from this host (see FamilySlots).
  template <typename State>
  State& Family() {
    return Families().Get<State>([this] { return std::make_shared<State>(*this); });
  }

 private:
  PlayerControl& player_;
  HWND owner_;
  HostWindow* window_;
  NumberSeparators separators_;
  const std::u16string* wideArgs_ = nullptr;
};

// The host of a call that the Windows dispatcher runs.
inline BridgeHost& HostOf(Call& call) {
  return static_cast<BridgeHost&>(call.Host());
}

}  // namespace vantrel
