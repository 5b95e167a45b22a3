#pragma once
#include <string_view>

#include "core/bridge/command_host.h"
#include "core/bridge/command_table.h"
#include "core/bridge/dispatch_state.h"

namespace vantrel {

// The movie command's own name: the text after a "vantrel." prefix in any letter case, or
// empty when the prefix is missing (such commands belong to nobody and are ignored).
std::string_view CommandName(std::string_view command);

// The entry a movie command runs: "vantrel." + a name of `table`, or a name without the prefix
// of `standardTable` (the standard projector's own commands; null when they are switched off).
// An un-prefixed name is never looked up in `table`, nor a prefixed one in `standardTable`.
const CommandEntry* FindCommand(const CommandTable& table, const CommandTable* standardTable,
                                std::string_view command);

// Runs one movie command (ANSI texts as received) to completion. Unknown names are ignored
// without a message. A failure stops the command and is reported through the host, or absorbed
// when errors are trapped; nothing escapes, so the player always gets control back.
void Dispatch(const CommandTable& table, const CommandTable* standardTable, CommandHost& host,
              DispatchState& state, std::string_view command, std::string_view args);
// The same without the standard projector's commands.
void Dispatch(const CommandTable& table, CommandHost& host, DispatchState& state,
              std::string_view command, std::string_view args);

// The one failure report, for the dispatcher and for the few commands that catch their own
// failures: builds the message from ArgIndex and, unless errors are trapped, shows the report;
// Abort ends the program at once.
void ReportFailure(std::string_view failureText, std::string_view command, std::string_view args,
                   CommandHost& host, DispatchState& state);

}  // namespace vantrel
