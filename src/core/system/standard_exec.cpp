/*
 * Checks a program name for exec and returns the refusal text, or an empty string when the name is
 * taken.
 */
#include "core/system/standard_exec.h"

namespace vantrel {

std::string StandardExecRefusal(std::string_view name) {
  const std::string folder(kStandardExecFolder);
  if (name.empty()) return "exec needs the name of a program in the " + folder + " folder";
  const std::string quoted = "\"" + std::string(name) + "\"";
  // Separators and colons are tested before "..", so "a/../b" gets the path message.
  if (name.find_first_of("\\/:") != std::string_view::npos) {
    return "exec refuses " + quoted + ": only the name of a program in the " + folder +
           " folder is taken, without a path";
  }
  if (name.find("..") != std::string_view::npos) {
    return "exec refuses " + quoted + ": the name must not contain \"..\"";
  }
  return {};
}

}  // namespace vantrel
