/*
 * Forwards each of Call's argument modes to the free functions over the stored argument string,
 * with a comma as the field delimiter and the shared DispatchState, so every split moves the
 * ArgIndex that the failure report reads.
 */
#include "core/bridge/call.h"

#include "core/bridge/arguments.h"
#include "core/bridge/dispatch.h"
#include "core/bridge/lenient_int.h"
#include "core/text/numbers.h"

namespace vantrel {

std::string_view Call::FieldOf(int k) {
  return vantrel::FieldOf(args_, ",", k, state_);
}

std::string Call::ResolveArg(int k) {
  return vantrel::ResolveArg(args_, k, state_, host_);
}

std::string Call::NameArg(int k) {
  return vantrel::NameArg(args_, k, state_, host_);
}

int Call::LenientInt(std::string_view text) const {
  // The separators are asked of the host on each conversion.
  const NumberSeparators separators = host_.Separators();
  return vantrel::LenientInt(text, separators.thousands, separators.decimal);
}

void Call::ReportFailure(std::string_view failureText) {
  vantrel::ReportFailure(failureText, command_, args_, host_, state_);
}

std::int32_t Call::StrictInt(std::string_view text) const {
  return vantrel::StrictInt(text);
}

}  // namespace vantrel
