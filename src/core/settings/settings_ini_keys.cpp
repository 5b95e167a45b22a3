/*
 * Builds the table that the INI reader and writer share. Each entry ties a key name to a record
 * line, a kind of value, the words it accepts with their codes, and the word written for a code
 * that no word stands for. The table is built once, on the first call to Keys(), and its order is
 * the order in which keys are written; where spellings are aliases, the entry listed first is the
 * one written.
 */
#include "core/settings/settings_ini_keys.h"

#include "core/settings/settings_lines.h"

namespace vantrel::settings_ini {
namespace {

namespace sl = settings_line;

IniKeyDefinition Choice(std::string_view name, int line, std::vector<Word> words,
                        std::string_view otherWord) {
  return {name, line, ValueKind::kWords, std::move(words), otherWord};
}

// otherWord defaults to "no", the word written when the line holds neither code.
IniKeyDefinition YesNo(std::string_view name, int line, std::string_view yes, std::string_view no,
                       std::string_view otherWord = "no") {
  return Choice(name, line, {{"yes", yes}, {"no", no}}, otherWord);
}

// Numbers have no words; max defaults to the top of int32, which Expected words as "up".
IniKeyDefinition Number(std::string_view name, int line, std::int32_t min,
                        std::int32_t max = std::numeric_limits<std::int32_t>::max()) {
  IniKeyDefinition spec{name, line, ValueKind::kNumber, {}, {}};
  spec.min = min;
  spec.max = max;
  return spec;
}

}  // namespace

const std::vector<IniKeyDefinition>& Keys() {
  // A function-local static, so the table is built once, on first use.
  static const std::vector<IniKeyDefinition> keys = [] {
    // A min at the bottom of int32 reads as any whole number in error hints.
    const auto kAnyInt = std::numeric_limits<std::int32_t>::min();
    std::vector<IniKeyDefinition> k;
    k.push_back(YesNo("transparent-background", sl::kTransparentBackground, "TBG", "NO"));
    k.push_back(Choice("border", sl::kBorder,
                       {{"none", "BT6"},
                        {"single", "BT1"},
                        {"sizeable", "BT2"},
                        {"dialog", "BT3"},
                        {"tool", "BT4"},
                        {"sizeable-tool", "BT5"}},
                       "sizeable"));
    k.push_back({"title", sl::kTitle, ValueKind::kText, {}, {}});
    k.push_back(YesNo("stay-on-top", sl::kStayOnTop, "SOT1", "SOT0"));
    // Both spellings store the same code; WordFor writes the first, "maximised".
    k.push_back(Choice("size", sl::kSizeMode,
                       {{"maximised", "MAX"},
                        {"maximized", "MAX"},
                        {"minimised", "MIN"},
                        {"minimized", "MIN"},
                        {"movie", "FLA"},
                        {"custom", "CUS"},
                        {"default", "DEF"}},
                       "default"));
    // At least 1, with no upper bound.
    k.push_back(Number("height", sl::kHeight, 1));
    k.push_back(Number("width", sl::kWidth, 1));
    k.push_back(
        Choice("position", sl::kPosition,
               {{"centred", "CEN"}, {"centered", "CEN"}, {"custom", "CUS"}, {"default", "DEF"}},
               "default"));
    k.push_back(Number("top", sl::kTop, kAnyInt));
    k.push_back(Number("left", sl::kLeft, kAnyInt));
    k.push_back(Choice("quality", sl::kQuality, {{"high", "HI"}, {"low", "LO"}}, "high"));
    k.push_back(YesNo("player-menu", sl::kPlayerMenu, "SM1", "SM0"));
    k.push_back(Choice("left-button", sl::kLeftButton,
                       {{"movie", "LC2"}, {"drag", "LC1"}, {"no-input", "ALLOFF"}}, "movie"));
    k.push_back(Choice("right-button", sl::kRightButton,
                       {{"movie", "RC2"}, {"drag", "RC1"}, {"host-menu", "RC3"}}, "movie"));
    k.push_back(Choice("close", sl::kClosing,
                       {{"escape", "ESC"}, {"no-escape", "NOKE"}, {"exit-command-only", "AF4"}},
                       "escape"));
    k.push_back(YesNo("translucent", sl::kTranslucent, "TR1", "TR0"));
    k.push_back(Number("opacity", sl::kOpacity, 0, 255));
    k.push_back(YesNo("fade-in", sl::kFadeIn, "FI1", "FI0"));
    k.push_back(Number("fade-in-step", sl::kFadeInStep, 1, 255));
    k.push_back(YesNo("fade-out", sl::kFadeOut, "FO1", "FO0"));
    k.push_back(Number("fade-out-step", sl::kFadeOutStep, 1, 255));
    // A text key whose words are tried first: "none" or an empty value sets "NO", other text is
    // stored as given, and "NO" is written back as "none".
    k.push_back({"base", sl::kBase, ValueKind::kText, {{"none", "NO"}, {"", "NO"}}, {}});
    IniKeyDefinition scale = Choice(
        "scale", sl::kExactFit,
        {{"show-all", "KAR0", "SCA0"}, {"exact-fit", "KAR1", "SCA0"}, {"no-scale", "KAR0", "SCA1"}},
        "show-all");
    // Set after Choice, which does not take it: each scale word writes one code to kExactFit and
    // one to kNoScale.
    scale.line2 = sl::kNoScale;
    k.push_back(scale);
    // Two spellings for one line: giving both fails as a repeat, and only the first is written.
    for (std::string_view name : {"backing-colour", "backing-color"}) {
      // "window" stores "NO"; any other value must be a colour.
      k.push_back({name, sl::kBackingColour, ValueKind::kColour, {{"window", "NO"}}, {}});
    }
    for (std::string_view name : {"background-colour", "background-color"}) {
      k.push_back({name, sl::kBackgroundColour, ValueKind::kColour, {}, {}});
    }
    k.push_back(YesNo("tray-icon", sl::kTrayIcon, "SIT1", "SIT0"));
    // The line records the opposite, so yes stores "SIT0", and a code that matches neither word is
    // written as "yes".
    k.push_back(YesNo("taskbar-button", sl::kNoTaskbarButton, "SIT0", "SIT1", "yes"));
    k.push_back(YesNo("title-bar", sl::kNoTitleBar, "SC0", "SC1", "yes"));
    k.push_back(YesNo("loop", sl::kLoop, "LM1", "LM0"));
    k.push_back(YesNo("reinstall-player", sl::kReinstall, "Yes", "No"));
    return k;
  }();
  return keys;
}

}  // namespace vantrel::settings_ini
