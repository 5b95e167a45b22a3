#include "bridge/command_bridge.h"

#include "core/bridge/dispatch.h"
#include "platform/text.h"

namespace vantrel {

CommandBridge::CommandBridge(PlayerControl& player, HWND owner, const CommandTable& table,
                             HostWindow* window, const CommandTable* standardTable)
    : table_(table), standardTable_(standardTable), host_(player, owner, window) {}

void CommandBridge::ShockwaveFlash1FSCommand(const std::wstring& command,
                                             const std::wstring& args) {
  const std::string ansiCommand = ToAnsi(command);
  const std::string ansiArgs = ToAnsi(args);
  const std::u16string wideArgs(args.begin(), args.end());
  // A nested command (run while this one pumps messages) sees its own text, the outer one
  // gets its text back afterwards.
  const std::u16string* const outerArgs = host_.WideArgs();
  host_.SetWideArgs(&wideArgs);
  Dispatch(table_, standardOn_ ? standardTable_ : nullptr, host_, state_, ansiCommand, ansiArgs);
  host_.SetWideArgs(outerArgs);
}

}  // namespace vantrel
