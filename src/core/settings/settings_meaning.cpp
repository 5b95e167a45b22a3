/*
 * Turns a settings record into a SettingsMeaning by walking its lines in position order through
 * one LineReader. The lines are read in groups: window, player, translucency, scale and colour,
 * then shell. Each line is tested with At before it is touched, so a short record leaves the later
 * fields at their defaults. At sets linesRead to the position before the line, so when a number or
 * colour conversion throws, linesRead names the last line fully read. The two public entry points
 * differ only in whether that Failure escapes or is returned as text.
 */
#include "core/settings/settings_meaning.h"

#include <initializer_list>
#include <string_view>
#include <utility>

#include "core/failure.h"
#include "core/settings/settings_keys.h"
#include "core/settings/settings_lines.h"

namespace vantrel {
namespace {

namespace sl = settings_line;
using settings_keys::Key;
using settings_keys::WordOf;

// Reads a record line by line, in order, with the codes of the settings keys. A conversion that
// fails throws; `linesRead` then tells how far the reading got.
class LineReader {
 public:
  // Both are held by reference, so the record and the meaning must outlive the reader; At writes
  // its progress straight into the caller's meaning.
  LineReader(const SettingsRecord& record, SettingsMeaning& meaning)
      : record_(record), meaning_(meaning) {}

  // Moves on to the line; false when the record does not have it.
  bool At(int line) {
    if (!record_.HasLine(line)) return false;
    meaning_.linesRead = line - 1;
    return true;
  }

  // The line holds the code the key's word writes to it (the second code on the key's second
  // line).
  bool Holds(int line, std::string_view key, std::string_view word) const {
    const settings_keys::Word& codes = WordOf(key, word);
    // When asked about the key's own line, the first code is compared. On any other line, code2 is
    // compared, which is how a key with a second line is tested there. Key and WordOf throw
    // Failure for a name or word the table lacks, and that failure ends the reading like a bad
    // conversion.
    return record_.LineIs(line, line == Key(key).line ? codes.code : codes.code2);
  }

  // The value of the first word whose code the key's line holds; `other` for any other code.
  template <typename T>
  T Pick(std::string_view key, T other,
         std::initializer_list<std::pair<std::string_view, T>> words) const {
    // The first listed word whose code matches wins. A code that matches none of them gives
    // `other`, which may itself appear in the list.
    for (const auto& [word, value] : words) {
      if (Holds(Key(key).line, key, word)) return value;
    }
    return other;
  }

  const std::string& Text(int line) const { return record_.Line(line); }
  std::int32_t Number(int line) const { return record_.NumberLine(line); }
  std::int32_t Colour(int line) const { return record_.ColourLine(line); }

  void Finish() { meaning_.linesRead = record_.LineCount(); }

 private:
  const SettingsRecord& record_;
  SettingsMeaning& meaning_;
};

void ReadWindowLines(LineReader& r, SettingsMeaning& m) {
  if (r.At(sl::kTransparentBackground)) {
    m.transparentBackground = r.Holds(sl::kTransparentBackground, "transparent-background", "yes");
  }
  if (r.At(sl::kBorder)) {
    // kSizeable is both the fallback and a listed word, so any unknown code behaves as sizeable.
    m.border = r.Pick("border", Border::kSizeable,
                      {{"single", Border::kSingle},
                       {"sizeable", Border::kSizeable},
                       {"dialog", Border::kDialog},
                       {"tool", Border::kTool},
                       {"sizeable-tool", Border::kSizeableTool},
                       {"none", Border::kNone}});
  }
  if (r.At(sl::kTitle)) m.title = r.Text(sl::kTitle);
  if (r.At(sl::kStayOnTop)) m.stayOnTop = r.Holds(sl::kStayOnTop, "stay-on-top", "yes");
  if (r.At(sl::kSizeMode)) {
    // kDesign has no word of its own here: it is what any code outside these four means.
    m.sizeMode = r.Pick("size", SizeMode::kDesign,
                        {{"maximised", SizeMode::kMaximised},
                         {"minimised", SizeMode::kMinimised},
                         {"movie", SizeMode::kMovie},
                         {"custom", SizeMode::kCustom}});
  }
  const bool custom = m.sizeMode == SizeMode::kCustom;
  // At runs before `custom` is checked, so linesRead still advances past these lines when the size
  // is not custom. The fields then stay at 0, and a text that is not a number is never converted.
  if (r.At(sl::kHeight) && custom) m.height = r.Number(sl::kHeight);
  if (r.At(sl::kWidth) && custom) m.width = r.Number(sl::kWidth);
  if (r.At(sl::kPosition)) {
    m.placement = r.Pick("position", Placement::kDesktopCentre,
                         {{"centred", Placement::kScreenCentre}, {"custom", Placement::kCustom}});
  }
  // Top and left are converted whatever the placement, so a non-number here throws even for a
  // centred window.
  if (r.At(sl::kTop)) m.top = r.Number(sl::kTop);
  if (r.At(sl::kLeft)) m.left = r.Number(sl::kLeft);
}

void ReadPlayerLines(LineReader& r, SettingsMeaning& m) {
  if (r.At(sl::kQuality)) m.lowQuality = r.Holds(sl::kQuality, "quality", "low");
  if (r.At(sl::kPlayerMenu)) m.playerMenu = r.Holds(sl::kPlayerMenu, "player-menu", "yes");
  if (r.At(sl::kLeftButton)) {
    m.leftButton = r.Pick("left-button", LeftButton::kMovie,
                          {{"drag", LeftButton::kDrag}, {"no-input", LeftButton::kNoInput}});
  }
  if (r.At(sl::kRightButton)) {
    m.rightButton = r.Pick("right-button", RightButton::kPlayer,
                           {{"drag", RightButton::kDrag}, {"host-menu", RightButton::kHostMenu}});
  }
  if (r.At(sl::kClosing)) {
    m.closeRule = r.Pick("close", CloseRule::kEscape,
                         {{"no-escape", CloseRule::kNoEscape},
                          {"exit-command-only", CloseRule::kExitCommandOnly}});
  }
}

void ReadTranslucencyLines(LineReader& r, SettingsMeaning& m) {
  if (r.At(sl::kTranslucent)) m.translucent = r.Holds(sl::kTranslucent, "translucent", "yes");
  if (r.At(sl::kOpacity)) m.opacity = r.Number(sl::kOpacity);
  if (r.At(sl::kFadeIn)) m.fadeIn = r.Holds(sl::kFadeIn, "fade-in", "yes");
  if (r.At(sl::kFadeInStep)) m.fadeInStep = r.Number(sl::kFadeInStep);
  if (r.At(sl::kFadeOut)) m.fadeOut = r.Holds(sl::kFadeOut, "fade-out", "yes");
  if (r.At(sl::kFadeOutStep)) m.fadeOutStep = r.Number(sl::kFadeOutStep);
}

void ReadScaleAndColourLines(LineReader& r, SettingsMeaning& m) {
  // When the line holds the "none" code, base stays empty; any other text becomes the base
  // unchanged.
  if (r.At(sl::kBase) && !r.Holds(sl::kBase, "base", "none")) m.base = r.Text(sl::kBase);
  if (r.At(sl::kExactFit)) m.exactFit = r.Holds(sl::kExactFit, "scale", "exact-fit");
  if (r.At(sl::kNoScale)) m.noScale = r.Holds(sl::kNoScale, "scale", "no-scale");
  if (r.At(sl::kBackingColour)) {
    // Any code other than the "window" one must convert as a colour, or the reading stops here.
    m.keepBackingColour = r.Holds(sl::kBackingColour, "backing-colour", "window");
    if (!m.keepBackingColour) m.backingColour = r.Colour(sl::kBackingColour);
  }
  if (r.At(sl::kBackgroundColour)) {
    // The text is stored before the conversion, so a failing colour still leaves `background`
    // filled in.
    m.background = r.Text(sl::kBackgroundColour);
    m.colourKey = r.Colour(sl::kBackgroundColour);
  }
}

void ReadShellLines(LineReader& r, SettingsMeaning& m) {
  if (r.At(sl::kTrayIcon)) m.trayIcon = r.Holds(sl::kTrayIcon, "tray-icon", "yes");
  if (r.At(sl::kNoTaskbarButton)) {
    // Only the "no" code clears the flag; every other text, an empty one included, leaves the
    // taskbar button on.
    m.taskbarButton = !r.Holds(sl::kNoTaskbarButton, "taskbar-button", "no");
  }
  if (r.At(sl::kNoTitleBar)) m.titleBar = !r.Holds(sl::kNoTitleBar, "title-bar", "no");
  if (r.At(sl::kStandardCommands)) {
    m.standardCommands = !r.Holds(sl::kStandardCommands, "standard-commands", "no");
  }
  if (r.At(sl::kLoop)) m.loop = r.Holds(sl::kLoop, "loop", "yes");
  if (r.At(sl::kReinstall)) m.reinstall = r.Holds(sl::kReinstall, "reinstall-player", "yes");
}

void ReadLines(const SettingsRecord& record, SettingsMeaning& meaning) {
  LineReader reader(record, meaning);
  ReadWindowLines(reader, meaning);
  ReadPlayerLines(reader, meaning);
  ReadTranslucencyLines(reader, meaning);
  ReadScaleAndColourLines(reader, meaning);
  ReadShellLines(reader, meaning);
  // Finish is reached only when no line threw. It then sets linesRead to the record's own line
  // count, even if that count is above 34.
  reader.Finish();
}

}  // namespace

SettingsMeaning ReadSettingsMeaning(const SettingsRecord& record) {
  SettingsMeaning meaning;
  ReadLines(record, meaning);
  return meaning;
}

SettingsMeaning ReadSettingsMeaning(const SettingsRecord& record, std::string& failure) {
  SettingsMeaning meaning;
  // The string is cleared first so that a reused one cannot carry an old message. Only Failure is
  // caught, and other exceptions still escape. The meaning comes back filled up to the failing
  // line.
  failure.clear();
  try {
    ReadLines(record, meaning);
  } catch (const Failure& error) {
    failure = error.message();
  }
  return meaning;
}

}  // namespace vantrel
