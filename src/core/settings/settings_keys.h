#pragma once
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel::settings_keys {

// The one table of the settings record's codes: the INI reader and writer, the decoder of what a
// record means and the example record all read it.

enum class ValueKind { kWords, kText, kNumber, kColour };

// A word of the INI form and the code(s) it stands for; code2 goes to the key's second line.
struct Word {
  std::string_view word;
  std::string_view code;
  std::string_view code2 = {};
};

// One key of the INI form: the record line it sets, the values it takes and the value the example
// record has (a word for kWords keys and the words of other kinds, else the text itself).
struct SettingKey {
  std::string_view name;
  int line;
  ValueKind kind;
  std::vector<Word> words;     // kWords: every value; kText, kColour: words tried first
  std::string_view otherWord;  // what a code that no word stands for means
  std::string_view example;
  std::int32_t min = std::numeric_limits<std::int32_t>::min();
  std::int32_t max = std::numeric_limits<std::int32_t>::max();
  int line2 = 0;
};

// Every key, in record order; a line has several keys where a spelling has aliases, the first
// being the one written.
const std::vector<SettingKey>& Keys();

// The key of that name; throws Failure for a name the table does not have.
const SettingKey& Key(std::string_view name);

// The code(s) a word of a key writes; throws Failure for a word the key does not have.
const Word& WordOf(std::string_view keyName, std::string_view word);

// The 34 lines of the record a build gets when its author chose nothing.
std::vector<std::string> ExampleLines();

}  // namespace vantrel::settings_keys
