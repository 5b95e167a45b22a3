/*
 * Registers the dispatcher's own commands as one family: two switch the shared trapErrors flag,
 * which stays as set across commands until switched back, and one only evaluates its arguments.
 */
#include "core/bridge/dispatch_commands.h"

#include "core/bridge/call.h"

namespace vantrel {
namespace {

void TrapErrors(Call& call) {
  call.State().trapErrors = true;
}

void ShowErrors(Call& call) {
  call.State().trapErrors = false;
}

void Other(Call& call) {
  // Each ResolveArg moves ArgIndex before its lookup, so a missing variable is reported with the
  // number of the argument that named it.
  call.ResolveArg(1);
  call.ResolveArg(2);
  call.ResolveArg(3);
  call.FieldOf(2);
}

constexpr CommandEntry kCommands[] = {
    {"traperrors", "none", "",
     "Command failures are absorbed silently from now on, without the error report.", TrapErrors},
    {"showerrors", "none", "", "Command failures show the error report again (the default).",
     ShowErrors},
    {"other", "1, 2, 3 resolved; 2 also as written", "",
     "Evaluates its arguments and nothing else: reports a missing variable they name.", Other},
};

}  // namespace

void RegisterDispatchCommands(CommandTable& table) {
  table.AddFamily("Error handling", kCommands);
}

}  // namespace vantrel
