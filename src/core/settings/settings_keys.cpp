/*
 * Holds the settings key table together with each key's example value, and builds the example
 * record from it. ExampleLines walks the keys and puts into each key's line the code of the word
 * that its example names or, where no word matches, the example text itself; it then fills the
 * lines that no key sets with fixed text. Key and WordOf look up entries by exact name and throw
 * Failure when nothing matches. The table is built once, by MakeKeys, on the first call to Keys().
 */
#include "core/settings/settings_keys.h"

#include "core/failure.h"
#include "core/settings/settings_lines.h"

namespace vantrel::settings_keys {
namespace {

namespace sl = settings_line;

SettingKey Choice(std::string_view name, int line, std::vector<Word> words,
                  std::string_view otherWord, std::string_view example) {
  return {name, line, ValueKind::kWords, std::move(words), otherWord, example};
}

// Unlike Choice, this takes the example before otherWord, which defaults to "no".
SettingKey YesNo(std::string_view name, int line, std::string_view yes, std::string_view no,
                 std::string_view example, std::string_view otherWord = "no") {
  return Choice(name, line, {{"yes", yes}, {"no", no}}, otherWord, example);
}

// The example is kept as text and goes into the record unchanged.
SettingKey Number(std::string_view name, int line, std::string_view example, std::int32_t min,
                  std::int32_t max = std::numeric_limits<std::int32_t>::max()) {
  SettingKey key{name, line, ValueKind::kNumber, {}, {}, example};
  key.min = min;
  key.max = max;
  return key;
}

std::vector<SettingKey> MakeKeys() {
  const auto kAnyInt = std::numeric_limits<std::int32_t>::min();
  std::vector<SettingKey> k;
  // The example "no" resolves to the code "NO".
  k.push_back(YesNo("transparent-background", sl::kTransparentBackground, "TBG", "NO", "no"));
  k.push_back(Choice("border", sl::kBorder,
                     {{"none", "BT6"},
                      {"single", "BT1"},
                      {"sizeable", "BT2"},
                      {"dialog", "BT3"},
                      {"tool", "BT4"},
                      {"sizeable-tool", "BT5"}},
                     "sizeable", "none"));
  // No words, so the example text itself fills the title line.
  k.push_back({"title", sl::kTitle, ValueKind::kText, {}, {}, "My Flash Movie"});
  k.push_back(YesNo("stay-on-top", sl::kStayOnTop, "SOT1", "SOT0", "no"));
  k.push_back(Choice("size", sl::kSizeMode,
                     {{"maximised", "MAX"},
                      {"maximized", "MAX"},
                      {"minimised", "MIN"},
                      {"minimized", "MIN"},
                      {"movie", "FLA"},
                      {"custom", "CUS"},
                      {"default", "DEF"}},
                     "default", "maximised"));
  k.push_back(Number("height", sl::kHeight, "347", 1));
  k.push_back(Number("width", sl::kWidth, "686", 1));
  k.push_back(
      Choice("position", sl::kPosition,
             {{"centred", "CEN"}, {"centered", "CEN"}, {"custom", "CUS"}, {"default", "DEF"}},
             "default", "centred"));
  k.push_back(Number("top", sl::kTop, "0", kAnyInt));
  k.push_back(Number("left", sl::kLeft, "0", kAnyInt));
  k.push_back(Choice("quality", sl::kQuality, {{"high", "HI"}, {"low", "LO"}}, "high", "high"));
  k.push_back(YesNo("player-menu", sl::kPlayerMenu, "SM1", "SM0", "no"));
  k.push_back(Choice("left-button", sl::kLeftButton,
                     {{"movie", "LC2"}, {"drag", "LC1"}, {"no-input", "ALLOFF"}}, "movie",
                     "movie"));
  k.push_back(Choice("right-button", sl::kRightButton,
                     {{"movie", "RC2"}, {"drag", "RC1"}, {"host-menu", "RC3"}}, "movie",
                     "movie"));
  k.push_back(Choice("close", sl::kClosing,
                     {{"escape", "ESC"}, {"no-escape", "NOKE"}, {"exit-command-only", "AF4"}},
                     "escape", "escape"));
  k.push_back(YesNo("translucent", sl::kTranslucent, "TR1", "TR0", "no"));
  k.push_back(Number("opacity", sl::kOpacity, "125", 0, 255));
  k.push_back(YesNo("fade-in", sl::kFadeIn, "FI1", "FI0", "no"));
  k.push_back(Number("fade-in-step", sl::kFadeInStep, "10", 1, 255));
  k.push_back(YesNo("fade-out", sl::kFadeOut, "FO1", "FO0", "no"));
  k.push_back(Number("fade-out-step", sl::kFadeOutStep, "10", 1, 255));
  // The example "none" resolves to "NO".
  k.push_back({"base", sl::kBase, ValueKind::kText, {{"none", "NO"}, {"", "NO"}}, {}, "none"});
  // The example show-all puts KAR0 in kExactFit and SCA0 in kNoScale.
  SettingKey scale = Choice(
      "scale", sl::kExactFit,
      {{"show-all", "KAR0", "SCA0"}, {"exact-fit", "KAR1", "SCA0"}, {"no-scale", "KAR0", "SCA1"}},
      "show-all", "show-all");
  scale.line2 = sl::kNoScale;
  k.push_back(scale);
  for (std::string_view name : {"backing-colour", "backing-color"}) {
    // No word is empty, so the example "" leaves the backing colour line empty; both spellings
    // write the same line.
    k.push_back({name, sl::kBackingColour, ValueKind::kColour, {{"window", "NO"}}, {}, ""});
  }
  for (std::string_view name : {"background-colour", "background-color"}) {
    k.push_back({name, sl::kBackgroundColour, ValueKind::kColour, {}, {}, ""});
  }
  k.push_back(YesNo("tray-icon", sl::kTrayIcon, "SIT1", "SIT0", "no"));
  // An inverted line: the example yes stores "SIT0" on kNoTaskbarButton.
  k.push_back(YesNo("taskbar-button", sl::kNoTaskbarButton, "SIT0", "SIT1", "yes", "yes"));
  k.push_back(YesNo("title-bar", sl::kNoTitleBar, "SC0", "SC1", "yes", "yes"));
  // Records written before this line was read have it empty: the commands stay on for them.
  k.push_back(YesNo("standard-commands", sl::kStandardCommands, "", "STD0", "yes", "yes"));
  k.push_back(YesNo("loop", sl::kLoop, "LM1", "LM0", "yes"));
  k.push_back(YesNo("reinstall-player", sl::kReinstall, "Yes", "No", "no"));
  return k;
}

// Lines no key sets, with the text the example record has in them.
struct UnusedLine {
  int line;
  std::string_view example;
};
// Written after the keys, so these texts win on their lines.
constexpr UnusedLine kUnusedLines[] = {
    {sl::kUnused27, "TRC0"}, {sl::kUnused32, ""}};

}  // namespace

const std::vector<SettingKey>& Keys() {
  static const std::vector<SettingKey> keys = MakeKeys();
  return keys;
}

// An exact, case-sensitive match; the first entry with the name is returned.
const SettingKey& Key(std::string_view name) {
  for (const SettingKey& key : Keys()) {
    if (key.name == name) return key;
  }
  throw Failure("no settings key '" + std::string(name) + "'");
}

// Matches on the word, not on its code.
const Word& WordOf(std::string_view keyName, std::string_view word) {
  for (const Word& candidate : Key(keyName).words) {
    if (candidate.word == word) return candidate;
  }
  throw Failure("no word '" + std::string(word) + "' for settings key '" + std::string(keyName) +
                "'");
}

std::vector<std::string> ExampleLines() {
  // Indexed by record line minus one; a line that neither a key nor kUnusedLines sets stays empty.
  std::vector<std::string> lines(sl::kCount);
  for (const SettingKey& key : Keys()) {
    const Word* word = nullptr;
    for (const Word& candidate : key.words) {
      // There is no break, so the last word equal to the example is kept.
      if (candidate.word == key.example) word = &candidate;
    }
    // The example yes of standard-commands matches a word with an empty code, so that line stays
    // empty.
    lines[key.line - 1] = word ? word->code : key.example;
    // The second line is set only when the example names a word.
    if (key.line2 != 0 && word) lines[key.line2 - 1] = word->code2;
  }
  for (const UnusedLine& unused : kUnusedLines) lines[unused.line - 1] = unused.example;
  return lines;
}

}  // namespace vantrel::settings_keys
