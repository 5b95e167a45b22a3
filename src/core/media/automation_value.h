#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace vantrel {

// A value the movie gives an automation object, before it becomes a VARIANT: nothing (an empty
// value), a text, a 32-bit integer or a truth value.
using AutomationValue = std::variant<std::monostate, std::string, std::int32_t, bool>;

// The value of a type word ("string", "integer", "boolean", exact and case-sensitive) and the
// movie's text for it; `integer` is the text already read as a number. Nothing for another type
// word, or for a "boolean" whose text is neither "true" nor "false".
std::optional<AutomationValue> TypedValue(std::string_view typeWord, const std::string& text,
                                          std::int32_t integer);

}  // namespace vantrel
