#pragma once
#include <string>
#include <string_view>

#include "core/bridge/dispatch_state.h"

namespace vantrel {

// Whether a failure is GetVariable's for a movie variable that does not exist or is null.
enum class FailureKind { kOther, kMissingVariable };

// The message m of a failure with text t, told apart by how far the command got in splitting
// its arguments (ArgIndex): before any split, after one, or on a missing movie variable, which is
// named with its field of the argument string and its parameter number.
std::string FailureMessage(std::string_view failureText, FailureKind kind, std::string_view args,
                           DispatchState& state);

// The full text of the error report: the command and the argument string as received, the
// player's frame number counted from 1 (frameNum counts from 0) and the message m.
std::string ErrorReportText(std::string_view command, std::string_view args, int frameNum,
                            std::string_view message);

// The argument string with field k (counted from 1; the last field when there are fewer) replaced
// by asterisks, so that a password never shows in the error report. k = 0 changes nothing.
std::string MaskArgument(std::string_view args, int k);

}  // namespace vantrel
