/*
 * Registers case-blind replace and position commands. Both pass LocaleUpper to the shared
 * case-search helpers, which compare texts after upper-casing them by the user's locale rules.
 */
#include "commands/local/string_commands.h"

#include <windows.h>

#include "core/bridge/call.h"
#include "core/text/case_search.h"

namespace vantrel {
namespace {

// Upper-cases the text in place by the locale's rules. An empty text is left alone, so no call is
// made with a zero length.
void LocaleUpper(std::string& text) {
  if (!text.empty()) CharUpperBuffA(text.data(), static_cast<DWORD>(text.size()));
}

void StringReplace(Call& call) {
  const std::string text = call.ResolveArg(1);
  const std::string search = call.ResolveArg(2);
  const std::string replacement = call.ResolveArg(3);
  // The text, search and replacement are resolved in that order before the result is written.
  call.SetVariable(call.NameArg(4), ReplaceIgnoringCase(text, search, replacement, LocaleUpper));
}

void StringPosition(Call& call) {
  const std::string text = call.ResolveArg(1);
  const std::string search = call.ResolveArg(2);
  call.SetVariable(call.NameArg(3),
                   std::to_string(PositionIgnoringCase(text, search, LocaleUpper)));
}

constexpr CommandEntry kCommands[] = {
    {"stringreplace", "1 text, 2 search text, 3 replacement (all resolved), 4 name",
     "4: the text with the replacements",
     "Replaces every occurrence of the search text, ignoring letter case by the locale's rules; "
     "an empty search text changes nothing.",
     StringReplace},
    {"stringposition", "1 text, 2 search text (resolved), 3 name", "3: the 1-based position, or 0",
     "Finds the first occurrence of the search text, ignoring letter case by the locale's rules; "
     "0 when it does not occur or is empty.",
     StringPosition},
};

}  // namespace

void RegisterStringCommands(CommandTable& table) {
  table.AddFamily("Strings", kCommands);
}

}  // namespace vantrel
