/*
 * Gives the commands their argument text and result variables in UTF-16. Each step uses the host's
 * wide path when it has one and otherwise converts through the ANSI code page.
 */
#include "commands/local/wide_text.h"

#include "platform/text.h"

namespace vantrel {

std::u16string WideArgs(Call& call) {
  // Prefers the argument string the host kept in wide form; otherwise it converts the ANSI
  // arguments with ToWide.
  if (const std::u16string* wide = call.Host().WideArgs()) return *wide;
  const std::wstring converted = ToWide(call.Args());
  // Copies the units one by one; on Windows, wchar_t is also 16 bits.
  return std::u16string(converted.begin(), converted.end());
}

void SetWideVariable(Call& call, std::string_view name, std::u16string_view value) {
  // The host reports whether it stored the wide value. Only when it did not is the value converted
  // to ANSI, where characters the code page lacks can change.
  if (call.Host().SetWideVariable(name, value)) return;
  call.SetVariable(name, ToAnsi(std::wstring(value.begin(), value.end())));
}

}  // namespace vantrel
