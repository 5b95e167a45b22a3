#pragma once

namespace vantrel {

// ArgIndex's value while no argument of the running command has been split.
inline constexpr int kNoArgument = 10000;

// The dispatcher's process-wide state. Nested commands (run while a blocking command pumps
// messages) share it, so the host owns exactly one and hands it to every call.
struct DispatchState {
  // Number of the field most recently split by FieldOf; read only by the failure report.
  int argIndex = kNoArgument;
  // When set, command failures are absorbed without showing the error report.
  bool trapErrors = false;
};

}  // namespace vantrel
