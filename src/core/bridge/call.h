#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/bridge/command_host.h"
#include "core/bridge/dispatch_state.h"

namespace vantrel {

// What one command sees of its call: the argument string in its four modes, the movie's
// variables and the host. Arguments are counted from 1; every mode but Args() moves ArgIndex,
// which the failure report uses to name the argument a failure came from.
class Call {
 public:
  Call(std::string_view command, std::string_view args, CommandHost& host, DispatchState& state)
      : command_(command), args_(args), host_(host), state_(state) {}

  // The command and the argument string exactly as received.
  std::string_view Command() const { return command_; }
  // Whole mode: the argument string, not split.
  std::string_view Args() const { return args_; }
  // As-written mode: field k, neither evaluated nor looked up.
  std::string_view FieldOf(int k);
  // Resolved mode: a literal field evaluated, any other field read as a movie variable's name.
  std::string ResolveArg(int k);
  // Name mode: the movie variable that receives a result.
  std::string NameArg(int k);

  // Conversions of argument texts. StrictInt throws Failure on anything but an integer text.
  int LenientInt(std::string_view text) const;
  std::int32_t StrictInt(std::string_view text) const;

  // Throws Failure("Unspecified error") when the variable does not exist or is null.
  std::string GetVariable(std::string_view name) { return host_.GetVariable(name); }
  void SetVariable(std::string_view name, std::string_view value) {
    host_.SetVariable(name, value);
  }

  // For the few commands that catch their own failures: the one failure report, as the
  // dispatcher gives it (absorbed when errors are trapped; Abort ends the program).
  void ReportFailure(std::string_view failureText);

  CommandHost& Host() const { return host_; }
  DispatchState& State() const { return state_; }

 private:
  std::string_view command_;
  std::string_view args_;
  CommandHost& host_;
  DispatchState& state_;
};

// A family's state that needs nothing of the host to be made (see FamilySlots).
template <typename State>
State& FamilyOf(Call& call) {
  return call.Host().Families().Get<State>([] { return std::make_shared<State>(); });
}

}  // namespace vantrel
