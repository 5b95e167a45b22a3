/*
 * Turns the thread's last Windows error into text, or into its code number when the system has no
 * text for it.
 */
#include "system_error.h"

#include <windows.h>

#include "platform/system_error.h"

namespace vantrel {

std::string LastErrorText() {
  const DWORD code = GetLastError();
  const std::string reason = SystemReason(code);
  return reason.empty() ? "system error " + std::to_string(code) : reason;
}

}  // namespace vantrel
