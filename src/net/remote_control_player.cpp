#include "net/remote_control_player.h"

#include "core/failure.h"
#include "platform/main_thread.h"
#include "platform/text.h"

namespace vantrel {
namespace {

template <typename Work>
void OnMainThread(Work work) {
  RunOnMainThread([&] {
    try {
      work();
    } catch (const PlayerError& error) {
      throw Failure(error.message);
    }
  });
}

}  // namespace

std::string MainThreadRemotePlayer::GetVariable(const std::string& name) {
  std::string value;
  OnMainThread([&] { value = ToAnsi(player_.GetVariable(ToWide(name))); });
  return value;
}

void MainThreadRemotePlayer::SetVariable(const std::string& name, const std::string& value) {
  OnMainThread([&] { player_.SetVariable(ToWide(name), ToWide(value)); });
}

void MainThreadRemotePlayer::TGotoLabel(const std::string& target, const std::string& label) {
  OnMainThread([&] { player_.TGotoLabel(ToWide(target), ToWide(label)); });
}

void MainThreadRemotePlayer::GotoFrame(int frame) {
  OnMainThread([&] { player_.GotoFrame(frame); });
}

void MainThreadRemotePlayer::Play() {
  OnMainThread([&] { player_.Play(); });
}

void MainThreadRemotePlayer::RunTogether(const std::function<void()>& steps) {
  RunOnMainThread(steps);
}

}  // namespace vantrel
