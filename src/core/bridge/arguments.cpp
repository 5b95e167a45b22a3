/*
 * Turns a command's comma-separated argument text into values. A field containing a double quote
 * is a literal: its '&'-joined pieces are either quoted text or variable names, whose values are
 * read through VariableReader. Any other field is read as a variable (ResolveArg) or used as a
 * name (NameArg). state.argIndex is set to the field and then to the piece being read.
 */
#include "core/bridge/arguments.h"

#include <algorithm>
#include <climits>

#include "core/text/ascii.h"

namespace vantrel {
namespace {

constexpr std::string_view kAmpersandEscape = "@amp@";

bool EscapeAt(std::string_view text, size_t at) {
  // The escape is matched regardless of case.
  return AsciiStartsWithNoCase(text.substr(at), kAmpersandEscape);
}

std::string ReplaceAmpersandEscapes(std::string value) {
  // Text with no '@' cannot hold the escape and is returned unchanged.
  if (value.find('@') == std::string::npos) return value;
  std::string out;
  out.reserve(value.size());
  for (size_t i = 0; i < value.size();) {
    if (EscapeAt(value, i)) {
      out += '&';
      i += kAmpersandEscape.size();
    } else {
      out += value[i++];
    }
  }
  return out;
}

bool IsBlank(char c) {
  // Control characters and space all count as blanks.
  return static_cast<unsigned char>(c) <= ' ';
}

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// Equivalent to evaluating FieldOf(field, "&", i) for i = 1 ... count("&") + 1, in one pass.
std::string JoinPieces(std::string_view field, DispatchState& state, VariableReader& variables) {
  std::string value;
  int piece = 0;
  for (size_t start = 0;;) {
    const size_t end = std::min(field.find('&', start), field.size());
    // The piece count stops at INT_MAX rather than overflowing.
    if (piece < INT_MAX) ++piece;
    state.argIndex = piece;
    const std::string_view text = field.substr(start, end - start);
    if (IsQuoted(text)) {
      value += StripQuotes(text);
    } else {
      // An unquoted piece is trimmed and read as a variable. For example, "Hi "&name&"!" gives Hi,
      // then name's value, then !.
      value += variables.GetVariable(TrimBlanks(text));
    }
    if (end == field.size()) return value;
    start = end + 1;
  }
}

}  // namespace

std::string_view FieldOf(std::string_view text, std::string_view delimiter, int k,
                         DispatchState& state) {
  // argIndex is set even for k = 0, which yields an empty field.
  state.argIndex = k;
  if (k == 0) return {};
  // A delimiter of any length other than one returns the whole text as its field.
  if (delimiter.size() != 1) return text;
  const char mark = delimiter.front();
  size_t stop = text.size();
  int count = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    // For "a,b,c" with k = 2, the second comma is at 3, and walking back from it gives "b". A k
    // past the last comma, or a negative k, yields the last field, "c".
    if (text[i] == mark && ++count == k) {
      stop = i;
      break;
    }
  }
  size_t begin = stop;
  while (begin > 0 && text[begin - 1] != mark) --begin;
  return text.substr(begin, stop - begin);
}

bool IsLiteral(std::string_view field) {
  // A double quote anywhere in the field makes it a literal.
  return field.find('"') != std::string_view::npos;
}

bool IsQuoted(std::string_view text) {
  return !text.empty() && text.front() == '"' && text.back() == '"';
}

std::string_view StripQuotes(std::string_view text) {
  // A lone quote character gives an empty string.
  if (text.size() < 2) return {};
  return text.substr(1, text.size() - 2);
}

std::string LiteralValue(std::string_view field, DispatchState& state, VariableReader& variables) {
  if (field.find('&') != std::string_view::npos) {
    // @amp@ is replaced only after the pieces are joined, so an escaped ampersand never acts as a
    // piece separator.
    return ReplaceAmpersandEscapes(JoinPieces(field, state, variables));
  }
  return ReplaceAmpersandEscapes(std::string(StripQuotes(field)));
}

std::string ResolveArg(std::string_view args, int k, DispatchState& state,
                       VariableReader& variables) {
  const std::string_view field = FieldOf(args, ",", k, state);
  if (IsLiteral(field)) return LiteralValue(field, state, variables);
  // An unquoted field is looked up exactly as written, without trimming.
  return variables.GetVariable(field);
}

std::string NameArg(std::string_view args, int k, DispatchState& state, VariableReader& variables) {
  const std::string_view field = FieldOf(args, ",", k, state);
  if (IsLiteral(field)) return LiteralValue(field, state, variables);
  // The unquoted field's own text is the name; no variable is read.
  return std::string(field);
}

}  // namespace vantrel
