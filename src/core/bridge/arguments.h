#pragma once
#include <string>
#include <string_view>

#include "core/bridge/command_host.h"
#include "core/bridge/dispatch_state.h"

namespace vantrel {

// Field k (counted from 1) of a text split at a one-character delimiter, and sets ArgIndex to k.
// Fewer than k fields give the last field; k = 0 and an empty text give an empty field; a
// delimiter of any other length never matches, so every k but 0 gives the whole text. The field
// is a view into the text.
std::string_view FieldOf(std::string_view text, std::string_view delimiter, int k,
                         DispatchState& state);

// The field contains a double quote anywhere: it is a literal expression, not a variable name.
bool IsLiteral(std::string_view field);
// First and last character are double quotes (a lone double quote counts).
bool IsQuoted(std::string_view text);
// The text without its first and last character, whatever they are.
std::string_view StripQuotes(std::string_view text);

// Evaluates a literal expression: quoted texts and variable names joined by "&", or one text
// whose first and last characters are dropped; then every "@amp@" (any case) becomes "&".
// Splitting at "&" moves ArgIndex to the piece being evaluated (the last one when all succeed).
std::string LiteralValue(std::string_view field, DispatchState& state, VariableReader& variables);

// Argument k in resolved mode: a literal field is evaluated, any other field is the name of the
// movie variable whose value is the argument.
std::string ResolveArg(std::string_view args, int k, DispatchState& state,
                       VariableReader& variables);
// Argument k in name mode: a literal field is evaluated, any other field is the name itself.
std::string NameArg(std::string_view args, int k, DispatchState& state, VariableReader& variables);

}  // namespace vantrel
