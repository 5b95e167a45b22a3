/*
 * Builds the one table of every command on first call, from the dispatch and remote-control
 * registrations, and returns that table thereafter.
 */
#include "bridge/command_registry.h"

#include "core/bridge/dispatch_commands.h"
#include "net/remote_control_commands.h"

namespace vantrel {
namespace {

CommandTable BuildTable() {
  CommandTable table;
  RegisterDispatchCommands(table);
  RegisterRemoteControlCommands(table);
  return table;
}

}  // namespace

const CommandTable& AllCommands() {
  static const CommandTable table = BuildTable();
  return table;
}

}  // namespace vantrel
