/*
 * Builds the texts of the error report: the message chosen by failure kind and ArgIndex, the
 * argument string with a secret field masked, and the full report text.
 */
#include "core/bridge/failure_report.h"

#include <algorithm>

#include "core/bridge/arguments.h"

namespace vantrel {
namespace {

constexpr char kCr = '\r';

std::string MissingVariableMessage(std::string_view args, DispatchState& state) {
  const int index = state.argIndex;
  std::string m = "Variable `";
  // For args "a,b,c" and ArgIndex 2 this names `b` with parameter number 2.
  m += FieldOf(args, ",", index, state);
  m += "` (parameter number: ";
  m += std::to_string(index);
  m += ") does not exist in the movie, or is null and is required.";
  return m;
}

}  // namespace

std::string FailureMessage(std::string_view failureText, FailureKind kind, std::string_view args,
                           DispatchState& state) {
  if (kind == FailureKind::kMissingVariable) return MissingVariableMessage(args, state);
  if (state.argIndex == kNoArgument) {
    return std::string(failureText) + " (No arguments given.)";
  }
  // Indices above kNoArgument only come from literal chains of more than 10000 pieces; they are
  // reported like any other split argument rather than with an empty message.
  return "VTP has encountered the following error: " + std::string(failureText);
}

std::string MaskArgument(std::string_view args, int k) {
  if (k <= 0) return std::string(args);
  std::size_t start = 0;
  // Moves start past k - 1 commas and stops at the last field when there are fewer; for "u,p,x"
  // and k = 2, start ends at 2.
  for (int field = 1; field < k; ++field) {
    const std::size_t comma = args.find(',', start);
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  const std::size_t end = std::min(args.find(',', start), args.size());
  // Continuing the example: "u," + "****" + ",x"; for "u,p" and k = 5 the result is "u,****".
  return std::string(args.substr(0, start)) + "****" + std::string(args.substr(end));
}

std::string ErrorReportText(std::string_view command, std::string_view args, int frameNum,
                            std::string_view message) {
  std::string text = "Vantrel Pro Error Handler";
  text += kCr;
  text += kCr;
  text += "FSCommand: ";
  text += command;
  text += kCr;
  text += "Parameter(s): ";
  text += args;
  text += kCr;
  text += "Frame Number: ";
  // Widened before adding 1 so that a frame number of INT_MAX cannot overflow.
  text += std::to_string(static_cast<long long>(frameNum) + 1);
  text += kCr;
  text += "VTP error: ";
  text += message;
  text += kCr;
  text += kCr;
  text += "Press IGNORE to continue, or ABORT to end program.";
  return text;
}

}  // namespace vantrel
