/*
 * Reads and writes the INI form of a settings record. Reading starts from the example record's
 * lines, strips a UTF-8 byte order mark and splits the text with SettingsRecord::Parse. Each
 * trimmed line is handled as a comment, a section header or a key; the key is found in the Keys()
 * table, and its value is tried against the key's words before it is taken as text, a colour or a
 * number by its kind. Each record line may be set by one INI line only, and every failure names
 * the INI line being read. Writing walks Keys() in order and emits each record line once, under
 * the first key that sets it.
 */
#include "core/settings/settings_ini.h"

#include <cstdint>
#include <limits>
#include <map>
#include <vector>

#include "core/failure.h"
#include "core/settings/settings_ini_keys.h"
#include "core/text/ascii.h"
#include "core/text/numbers.h"

namespace vantrel {
namespace {

using settings_ini::IniKeyDefinition;
using settings_ini::Keys;
using settings_ini::ValueKind;
using settings_ini::Word;

// Only spaces and tabs count; an all-blank line trims to empty.
std::string_view Trim(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

// Takes a lowercased name; aliases are separate entries, so each spelling is found.
const IniKeyDefinition* FindKey(std::string_view lowerName) {
  for (const IniKeyDefinition& spec : Keys()) {
    if (spec.name == lowerName) return &spec;
  }
  return nullptr;
}

// Builds the hint for error messages: opacity gives "a whole number from 0 to 255", height gives
// "a whole number from 1 up", top gives "a whole number", and backing-colour gives "window or
// #RRGGBB or nothing". Empty words are left out of the list.
std::string Expected(const IniKeyDefinition& spec) {
  std::string list;
  for (const Word& word : spec.words) {
    if (word.word.empty()) continue;
    if (!list.empty()) list += "|";
    list += word.word;
  }
  std::string other;
  switch (spec.kind) {
    case ValueKind::kNumber:
      other = spec.min == std::numeric_limits<std::int32_t>::min()
                  ? "a whole number"
                  : "a whole number from " + std::to_string(spec.min) +
                        (spec.max == std::numeric_limits<std::int32_t>::max()
                             ? " up"
                             : " to " + std::to_string(spec.max));
      break;
    case ValueKind::kColour:
      other = "#RRGGBB or nothing";
      break;
    default:
      break;
  }
  if (list.empty()) return other;
  return other.empty() ? list : list + " or " + other;
}

// Empty is accepted and means no colour; "#12abEF" passes, while "#12345" and "12abEF0" do not.
bool IsColour(std::string_view value) {
  if (value.empty()) return true;
  if (value.size() != 7 || value[0] != '#') return false;
  return value.substr(1).find_first_not_of("0123456789abcdefABCDEF") == std::string_view::npos;
}

std::string_view Unquote(std::string_view value) {
  // Only a matching pair is stripped; a lone quote stays.
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
    return value.substr(1, value.size() - 2);
  }
  return value;
}

class IniReader {
 public:
  explicit IniReader(std::string_view text) : text_(text) {}

  SettingsRecord Read() {
    // The mark is removed before splitting so that it cannot stick to the first key.
    if (text_.substr(0, 3) == "\xEF\xBB\xBF") text_.remove_prefix(3);
    // Keys that the INI leaves out keep the example's values.
    lines_ = SettingsRecord::Example().Lines();
    const SettingsRecord ini = SettingsRecord::Parse(text_);
    for (int number = 1; number <= ini.LineCount(); ++number) {
      lineNumber_ = number;
      ReadLine(Trim(ini.Line(number)));
    }
    return SettingsRecord(std::move(lines_));
  }

 private:
  [[noreturn]] void Fail(const std::string& what) const {
    throw Failure("line " + std::to_string(lineNumber_) + ": " + what);
  }

  void ReadLine(std::string_view line) {
    // '#' starts a comment only at the start of a line; colour values come after '=' and are
    // unaffected.
    if (line.empty() || line.front() == ';' || line.front() == '#') return;
    // A header is only checked, so keys before any header are read too.
    if (line.front() == '[') return ReadSection(line);
    // Split at the first '=', so a value may contain '='.
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos)
      Fail("expected 'key = value', found '" + std::string(line) + "'");
    const std::string key = AsciiLower(Trim(line.substr(0, equals)));
    const IniKeyDefinition* spec = FindKey(key);
    if (spec == nullptr) Fail("unknown key '" + key + "'");
    // Keyed by record line, so two spellings of one key, such as backing-colour and backing-color,
    // also clash.
    const auto [seen, fresh] = seenLines_.emplace(spec->line, lineNumber_);
    if (!fresh) {
      Fail("key '" + key + "' sets what line " + std::to_string(seen->second) + " already set");
    }
    SetValue(*spec, key, Trim(line.substr(equals + 1)));
  }

  void ReadSection(std::string_view line) {
    const std::size_t close = line.find(']');
    // ']' must end the trimmed line, so a comment after a header fails.
    if (close != line.size() - 1) Fail("malformed section header '" + std::string(line) + "'");
    const std::string name = AsciiLower(Trim(line.substr(1, close - 1)));
    if (name != "projector") Fail("unknown section [" + name + "]; settings go in [projector]");
  }

  void SetValue(const IniKeyDefinition& spec, const std::string& key, std::string_view value) {
    // Quotes let text keep outer spaces; a quoted value that equals a word still maps to that
    // word's code.
    if (spec.kind != ValueKind::kWords) value = Unquote(value);
    // Lowercased only for matching words; text and colours are stored as given.
    const std::string lower = AsciiLower(value);
    for (const Word& word : spec.words) {
      if (word.word != lower) continue;
      lines_[spec.line - 1] = word.code;
      if (spec.line2 != 0) lines_[spec.line2 - 1] = word.code2;
      return;
    }
    if (spec.kind == ValueKind::kText) {
      lines_[spec.line - 1] = value;
      return;
    }
    if (spec.kind == ValueKind::kColour && IsColour(value)) {
      lines_[spec.line - 1] = value;
      return;
    }
    if (spec.kind == ValueKind::kNumber) return SetNumber(spec, key, value);
    BadValue(spec, key, value);
  }

  void SetNumber(const IniKeyDefinition& spec, const std::string& key, std::string_view value) {
    try {
      // A parse failure and an out-of-range number both end in BadValue; the stored text is the
      // number as std::to_string writes it.
      const std::int32_t number = StrictInt(value);
      if (number >= spec.min && number <= spec.max) {
        lines_[spec.line - 1] = std::to_string(number);
        return;
      }
    } catch (const Failure&) {
    }
    BadValue(spec, key, value);
  }

  [[noreturn]] void BadValue(const IniKeyDefinition& spec, const std::string& key,
                             std::string_view value) const {
    Fail("unknown value '" + std::string(value) + "' for key '" + key + "' (expected " +
         Expected(spec) + ")");
  }

  // A view: the text passed in must outlive Read.
  std::string_view text_;
  std::vector<std::string> lines_;
  std::map<int, int> seenLines_;  // record line -> INI line that set it
  int lineNumber_ = 0;
};

std::string WordFor(const IniKeyDefinition& spec, const SettingsRecord& record) {
  for (const Word& word : spec.words) {
    // The first word whose codes match wins, so when two spellings share a code, the one listed
    // first in the table is written.
    if (!record.LineIs(spec.line, word.code)) continue;
    if (spec.line2 != 0 && !record.LineIs(spec.line2, word.code2)) continue;
    return std::string(word.word);
  }
  if (spec.kind == ValueKind::kWords) return std::string(spec.otherWord);
  const std::string& text = record.Line(spec.line);
  // Quoted so that trimming and unquoting on reading back leave outer spaces and a leading quote
  // as they are.
  const bool needsQuotes = text != Trim(text) || (!text.empty() && text.front() == '"');
  return needsQuotes ? "\"" + text + "\"" : text;
}

}  // namespace

SettingsRecord SettingsFromIni(std::string_view iniText) {
  return IniReader(iniText).Read();
}

std::string SettingsToIni(const SettingsRecord& record) {
  std::string ini = "[projector]\r\n";
  std::map<int, bool> written;
  for (const IniKeyDefinition& spec : Keys()) {
    // Skips the later alias of a line already written, and lines the record lacks.
    if (written[spec.line] || !record.HasLine(spec.line)) continue;
    written[spec.line] = true;
    const std::string value = WordFor(spec, record);
    // An empty value is written as "key =" with no trailing space.
    ini += std::string(spec.name) + (value.empty() ? " =" : " = " + value) + "\r\n";
  }
  return ini;
}

}  // namespace vantrel
