#include "bridge/command_bridge.h"

#include "core/bridge/dispatch.h"
#include "platform/text.h"

namespace vantrel {

CommandBridge::CommandBridge(PlayerControl& player, HWND owner, const CommandTable& table)
    : table_(table), host_(player, owner) {}

void CommandBridge::ShockwaveFlash1FSCommand(const std::wstring& command,
                                             const std::wstring& args) {
  const std::string ansiCommand = ToAnsi(command);
  const std::string ansiArgs = ToAnsi(args);
  Dispatch(table_, host_, state_, ansiCommand, ansiArgs);
}

}  // namespace vantrel
