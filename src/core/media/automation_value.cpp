/*
 * Builds an AutomationValue from a type word: the text for "string", the given integer for
 * "integer", and a truth value for "boolean".
 */
#include "core/media/automation_value.h"

namespace vantrel {

std::optional<AutomationValue> TypedValue(std::string_view typeWord, const std::string& text,
                                          std::int32_t integer) {
  if (typeWord == "string") return AutomationValue(text);
  if (typeWord == "integer") return AutomationValue(integer);
  // A "boolean" with any other text falls through to nothing.
  if (typeWord == "boolean") {
    if (text == "true") return AutomationValue(true);
    if (text == "false") return AutomationValue(false);
  }
  return std::nullopt;
}

}  // namespace vantrel
