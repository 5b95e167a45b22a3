/*
 * Adapts the player control to the commands' host interface. Variable reads and writes pass
 * through wide-text conversion. Errors the player raises become Failure, or MissingVariable for
 * its unspecified error, so the dispatcher sees only its own failure types.
 */
#include "bridge/bridge_host.h"

#include "bridge/error_report.h"
#include "bridge/locale_separators.h"
#include "core/bridge/missing_variable.h"
#include "core/failure.h"
#include "platform/text.h"

namespace vantrel {

BridgeHost::BridgeHost(PlayerControl& player, HWND owner, HostWindow* window)
    : player_(player), owner_(owner), window_(window), separators_(ReadLocaleSeparators()) {}

HostWindow& BridgeHost::Window() const {
  // Commands that need the window fail with this message when the host was built without one.
  if (!window_) throw Failure("This command needs the projector's window.");
  return *window_;
}

// The families go first: their servers and sessions still use the player and the window.
BridgeHost::~BridgeHost() {
  Families().Clear();
}

std::string BridgeHost::GetVariable(std::string_view name) {
  try {
    return ToAnsi(player_.GetVariable(ToWide(name)));
  } catch (const PlayerError& error) {
    // The player's unspecified error is read as an absent variable, so callers can tell it apart
    // from other failures.
    if (error.message == kUnspecifiedError) throw MissingVariable();
    throw Failure(error.message);
  }
}

void BridgeHost::SetVariable(std::string_view name, std::string_view value) {
  player_.SetVariable(ToWide(name), ToWide(value));
}

int BridgeHost::FrameNum() {
  // The report must show even when the player cannot tell its frame.
  try {
    return player_.FrameNum();
  } catch (const PlayerError&) {
    return 0;
  }
}

ErrorChoice BridgeHost::ShowErrorReport(const std::string& text) {
  return CommandErrorReport(owner_, text);
}

bool BridgeHost::SetWideVariable(std::string_view name, std::u16string_view value) {
  static_assert(sizeof(wchar_t) == sizeof(char16_t));
  // Each UTF-16 unit is copied into one wchar_t, which the static_assert makes lossless, unlike
  // SetVariable's route through ANSI.
  player_.SetVariable(ToWide(name), std::wstring(value.begin(), value.end()));
  return true;
}

void BridgeHost::Terminate() {
  ExitProcess(0);
}

void BridgeHost::RunCommand(CommandHandler handler, Call& call) {
  try {
    handler(call);
  } catch (const PlayerError& error) {
    throw Failure(error.message);
  }
}

}  // namespace vantrel
