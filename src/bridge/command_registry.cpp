#include "bridge/command_registry.h"

#include "core/bridge/dispatch_commands.h"

namespace vantrel {
namespace {

CommandTable BuildTable() {
  CommandTable table;
  RegisterDispatchCommands(table);
  return table;
}

}  // namespace

const CommandTable& AllCommands() {
  static const CommandTable table = BuildTable();
  return table;
}

}  // namespace vantrel
