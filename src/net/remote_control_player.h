#pragma once
#include "core/net/remote_control.h"
#include "player/player_control.h"

namespace vantrel {

// The player as the remote-control server's connection threads reach it: every call is carried
// to the main thread, which owns the player, and completes before it returns. A call the player
// rejects, or one that can no longer reach the main thread, throws Failure. Calls made inside
// RunTogether run on the main thread already, and so directly.
class MainThreadRemotePlayer : public RemotePlayer {
 public:
  explicit MainThreadRemotePlayer(PlayerControl& player) : player_(player) {}

  std::string GetVariable(const std::string& name) override;
  void SetVariable(const std::string& name, const std::string& value) override;
  void TGotoLabel(const std::string& target, const std::string& label) override;
  void GotoFrame(int frame) override;
  void Play() override;
  void RunTogether(const std::function<void()>& steps) override;

 private:
  PlayerControl& player_;
};

}  // namespace vantrel
