/*
 * Turns a movie command into a table entry, runs its handler through the host, and sends every
 * failure to one report. The shared DispatchState carries ArgIndex from the handler's argument
 * splits to the report and decides whether the report is shown or absorbed.
 */
#include "core/bridge/dispatch.h"

#include <exception>

#include "core/bridge/call.h"
#include "core/bridge/failure_report.h"
#include "core/bridge/missing_variable.h"
#include "core/failure.h"
#include "core/text/ascii.h"

namespace vantrel {
namespace {

constexpr std::string_view kPrefix = "vantrel.";

void Report(std::string_view failureText, FailureKind kind, std::string_view command,
            std::string_view args, CommandHost& host, DispatchState& state) {
  const std::string message = FailureMessage(failureText, kind, args, state);
  // Trapped failures end here: nothing is shown and the program goes on.
  if (state.trapErrors) return;
  const std::string report = ErrorReportText(command, args, host.FrameNum(), message);
  // Ignore returns to the player; Abort ends the program at once.
  if (host.ShowErrorReport(report) == ErrorChoice::kAbort) host.Terminate();
}

}  // namespace

std::string_view CommandName(std::string_view command) {
  return AsciiStartsWithNoCase(command, kPrefix) ? command.substr(kPrefix.size())
                                                 : std::string_view();
}

void ReportFailure(std::string_view failureText, std::string_view command, std::string_view args,
                   CommandHost& host, DispatchState& state) {
  Report(failureText, FailureKind::kOther, command, args, host, state);
}

const CommandEntry* FindCommand(const CommandTable& table, const CommandTable* standardTable,
                                std::string_view command) {
  const std::string_view name = CommandName(command);
  if (!name.empty()) return table.Find(name);
  // An empty command is never looked up.
  if (standardTable == nullptr || command.empty()) return nullptr;
  return standardTable->Find(command);
}

void Dispatch(const CommandTable& table, CommandHost& host, DispatchState& state,
              std::string_view command, std::string_view args) {
  Dispatch(table, nullptr, host, state, command, args);
}

void Dispatch(const CommandTable& table, const CommandTable* standardTable, CommandHost& host,
              DispatchState& state, std::string_view command, std::string_view args) {
  // Reset before the handler runs, so that a failure before any split is not told with an argument
  // number left by an earlier command.
  state.argIndex = kNoArgument;
  const CommandEntry* entry = FindCommand(table, standardTable, command);
  if (entry == nullptr) return;
  try {
    Call call(command, args, host, state);
    host.RunCommand(entry->handler, call);
    state.argIndex = kNoArgument;
  } catch (const MissingVariable& failure) {
    // The masked string is also what the message splits, so a missing variable in the secret field
    // shows as asterisks.
    Report(failure.message(), FailureKind::kMissingVariable, command,
           MaskArgument(args, entry->secretArgument), host, state);
  } catch (const Failure& failure) {
    ReportFailure(failure.message(), command, MaskArgument(args, entry->secretArgument), host,
                  state);
  } catch (const std::exception& failure) {
    // Failures of the standard library (memory, ranges) are reported like any other: the
    // movie must get control back.
    ReportFailure(failure.what(), command, MaskArgument(args, entry->secretArgument), host, state);
  }
}

}  // namespace vantrel
