#pragma once
#include <cstdint>
#include <limits>
#include <string_view>
#include <vector>

namespace vantrel::settings_ini {

enum class ValueKind { kWords, kText, kNumber, kColour };

// A word of the INI form and the code(s) it stands for; code2 goes to the key's second line.
struct Word {
  std::string_view word;
  std::string_view code;
  std::string_view code2 = {};
};

// One key of the INI form: the record line it sets and the values it takes.
struct IniKeyDefinition {
  std::string_view name;
  int line;
  ValueKind kind;
  std::vector<Word> words;     // kWords: every value; kText, kColour: words tried first
  std::string_view otherWord;  // what a code that no word stands for means
  std::int32_t min = std::numeric_limits<std::int32_t>::min();
  std::int32_t max = std::numeric_limits<std::int32_t>::max();
  int line2 = 0;
};

// Every key, in record order; a line has several keys where a spelling has aliases, the first
// being the one written.
const std::vector<IniKeyDefinition>& Keys();

}  // namespace vantrel::settings_ini
