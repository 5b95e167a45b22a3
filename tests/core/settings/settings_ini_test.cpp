/*
 * Checks the conversion between INI text and the 34-line SettingsRecord in both directions.
 * SettingsFromIni reads key = value entries under an optional [projector] header, starts from the
 * lines of SettingsRecord::Example() and replaces only the lines whose keys appear, mapping each
 * word to a code string. Bad input is thrown as a Failure whose message names the line and key.
 * SettingsToIni writes a record back as CRLF-separated entries, and reading that output must
 * reproduce the same lines.
 */
#include "core/settings/settings_ini.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/failure.h"
#include "core/settings/settings_lines.h"

namespace vantrel {
namespace {

namespace sl = settings_line;

// Returns the Failure's message, or "(accepted)" when parsing succeeds; exceptions of other types
// are not caught and fail the test.
std::string FailureOf(const std::string& ini) {
  try {
    SettingsFromIni(ini);
  } catch (const Failure& failure) {
    return failure.message();
  }
  return "(accepted)";
}

TEST(SettingsFromIni, EmptyTextGivesTheExampleRecord) {
  for (const char* ini :
       {"", "[projector]\r\n", "; nothing chosen\n\n", "\xEF\xBB\xBF[Projector]\n"}) {
    EXPECT_EQ(SettingsFromIni(ini).Lines(), SettingsRecord::Example().Lines()) << ini;
  }
}

TEST(SettingsFromIni, EachKeyAndWordSetsItsLine) {
  struct Case {
    const char* entry;
    int line;
    const char* code;
  };
  // Some words invert: "taskbar-button = no" writes SIT1 on the kNoTaskbarButton line and
  // "title-bar = no" writes SC1. Spellings such as maximized, centered and backing-color are
  // aliases. Keys and words ignore case and surrounding whitespace, and quotes keep inner spaces.
  const Case cases[] = {
      {"transparent-background = yes", sl::kTransparentBackground, "TBG"},
      {"transparent-background = no", sl::kTransparentBackground, "NO"},
      {"border = none", sl::kBorder, "BT6"},
      {"border = single", sl::kBorder, "BT1"},
      {"border = sizeable", sl::kBorder, "BT2"},
      {"border = dialog", sl::kBorder, "BT3"},
      {"border = tool", sl::kBorder, "BT4"},
      {"border = sizeable-tool", sl::kBorder, "BT5"},
      {"title = Quarterly Report", sl::kTitle, "Quarterly Report"},
      {"title = \"  spaced  \"", sl::kTitle, "  spaced  "},
      {"title =", sl::kTitle, ""},
      {"stay-on-top = yes", sl::kStayOnTop, "SOT1"},
      {"size = maximised", sl::kSizeMode, "MAX"},
      {"size = maximized", sl::kSizeMode, "MAX"},
      {"size = minimised", sl::kSizeMode, "MIN"},
      {"size = movie", sl::kSizeMode, "FLA"},
      {"size = custom", sl::kSizeMode, "CUS"},
      {"size = default", sl::kSizeMode, "DEF"},
      {"height = 480", sl::kHeight, "480"},
      {"width = 640", sl::kWidth, "640"},
      {"position = centred", sl::kPosition, "CEN"},
      {"position = centered", sl::kPosition, "CEN"},
      {"position = custom", sl::kPosition, "CUS"},
      {"position = default", sl::kPosition, "DEF"},
      {"top = -20", sl::kTop, "-20"},
      {"left = 100", sl::kLeft, "100"},
      {"quality = low", sl::kQuality, "LO"},
      {"quality = high", sl::kQuality, "HI"},
      {"player-menu = yes", sl::kPlayerMenu, "SM1"},
      {"left-button = drag", sl::kLeftButton, "LC1"},
      {"left-button = no-input", sl::kLeftButton, "ALLOFF"},
      {"left-button = movie", sl::kLeftButton, "LC2"},
      {"right-button = drag", sl::kRightButton, "RC1"},
      {"right-button = host-menu", sl::kRightButton, "RC3"},
      {"right-button = movie", sl::kRightButton, "RC2"},
      {"close = escape", sl::kClosing, "ESC"},
      {"close = no-escape", sl::kClosing, "NOKE"},
      {"close = exit-command-only", sl::kClosing, "AF4"},
      {"translucent = yes", sl::kTranslucent, "TR1"},
      {"opacity = 0", sl::kOpacity, "0"},
      {"opacity = 255", sl::kOpacity, "255"},
      {"fade-in = yes", sl::kFadeIn, "FI1"},
      {"fade-in-step = 5", sl::kFadeInStep, "5"},
      {"fade-out = yes", sl::kFadeOut, "FO1"},
      {"fade-out-step = 20", sl::kFadeOutStep, "20"},
      {"base = http://example.test/movies/", sl::kBase, "http://example.test/movies/"},
      {"base = none", sl::kBase, "NO"},
      {"base =", sl::kBase, "NO"},
      {"scale = exact-fit", sl::kExactFit, "KAR1"},
      {"scale = no-scale", sl::kNoScale, "SCA1"},
      {"backing-colour = #FF8000", sl::kBackingColour, "#FF8000"},
      {"backing-color = #ff8000", sl::kBackingColour, "#ff8000"},
      {"backing-colour = window", sl::kBackingColour, "NO"},
      {"backing-colour =", sl::kBackingColour, ""},
      {"background-colour = #336699", sl::kBackgroundColour, "#336699"},
      {"background-color = #000000", sl::kBackgroundColour, "#000000"},
      {"tray-icon = yes", sl::kTrayIcon, "SIT1"},
      {"taskbar-button = no", sl::kNoTaskbarButton, "SIT1"},
      {"taskbar-button = yes", sl::kNoTaskbarButton, "SIT0"},
      {"title-bar = no", sl::kNoTitleBar, "SC1"},
      {"title-bar = yes", sl::kNoTitleBar, "SC0"},
      {"standard-commands = no", sl::kStandardCommands, "STD0"},
      {"standard-commands = yes", sl::kStandardCommands, ""},
      {"loop = no", sl::kLoop, "LM0"},
      {"loop = yes", sl::kLoop, "LM1"},
      {"reinstall-player = yes", sl::kReinstall, "Yes"},
      {"reinstall-player = no", sl::kReinstall, "No"},
      {"  BORDER\t=\tDialog  ", sl::kBorder, "BT3"},
      {"Loop=NO", sl::kLoop, "LM0"},
  };
  for (const Case& c : cases) {
    const SettingsRecord record = SettingsFromIni(std::string("[projector]\n") + c.entry + "\n");
    // Every record has 34 lines, whichever key was set.
    ASSERT_EQ(record.LineCount(), 34) << c.entry;
    EXPECT_EQ(record.Line(c.line), c.code) << c.entry;
    std::vector<std::string> others = record.Lines();
    std::vector<std::string> example = SettingsRecord::Example().Lines();
    // Line numbers are 1-based; the example's value is copied over the expected line so that any
    // other difference shows up below.
    others[c.line - 1] = example[c.line - 1];
    // The two scale keys may both change with one entry, so the partner line is excused as well.
    if (c.line == sl::kExactFit) others[sl::kNoScale - 1] = example[sl::kNoScale - 1];
    if (c.line == sl::kNoScale) others[sl::kExactFit - 1] = example[sl::kExactFit - 1];
    EXPECT_EQ(others, example) << c.entry << " changed another line";
  }
}

TEST(SettingsFromIni, UnwrittenLinesStayAsTheExample) {
  const SettingsRecord record = SettingsFromIni("title = X\r\nloop = no\r\n");
  EXPECT_EQ(record.Line(sl::kUnused27), "TRC0");
  EXPECT_EQ(record.Line(sl::kStandardCommands), "");
  EXPECT_EQ(record.Line(sl::kUnused32), "");
  EXPECT_EQ(record.Line(sl::kTitle), "X");
  // "X" is 1 character against the example title "My Flash Movie" with 14, and "LM0" is as long as
  // the example's loop code, so the text is 13 characters shorter.
  EXPECT_EQ(record.Text().size(), SettingsRecord::Example().Text().size() - 13)
      << "only the title's length differs";
}

TEST(SettingsFromIni, RejectsWithLineAndKey) {
  struct Case {
    const char* ini;
    const char* message;
  };
  const Case cases[] = {
      {"bordr = none", "line 1: unknown key 'bordr'"},
      {"[projector]\n\nborder = round",
       "line 3: unknown value 'round' for key 'border' "
       "(expected none|single|sizeable|dialog|tool|sizeable-tool)"},
      {"loop = Yes please", "line 1: unknown value 'Yes please' for key 'loop' (expected yes|no)"},
      {"opacity = 256",
       "line 1: unknown value '256' for key 'opacity' "
       "(expected a whole number from 0 to 255)"},
      {"opacity = half",
       "line 1: unknown value 'half' for key 'opacity' "
       "(expected a whole number from 0 to 255)"},
      {"fade-in-step = 0",
       "line 1: unknown value '0' for key 'fade-in-step' "
       "(expected a whole number from 1 to 255)"},
      {"width = -5",
       "line 1: unknown value '-5' for key 'width' "
       "(expected a whole number from 1 up)"},
      {"top = 1.5", "line 1: unknown value '1.5' for key 'top' (expected a whole number)"},
      {"background-colour = red",
       "line 1: unknown value 'red' for key 'background-colour' "
       "(expected #RRGGBB or nothing)"},
      {"backing-colour = #12345",
       "line 1: unknown value '#12345' for key 'backing-colour' "
       "(expected window or #RRGGBB or nothing)"},
      {"[window]\nborder = none", "line 1: unknown section [window]; settings go in [projector]"},
      {"[projector\n", "line 1: malformed section header '[projector'"},
      {"border none", "line 1: expected 'key = value', found 'border none'"},
      {"= none", "line 1: unknown key ''"},
      {"loop = yes\nLOOP = no", "line 2: key 'loop' sets what line 1 already set"},
      {"backing-colour = #000000\nbacking-color = #FFFFFF",
       "line 2: key 'backing-color' sets what line 1 already set"},
  };
  for (const Case& c : cases) EXPECT_EQ(FailureOf(c.ini), c.message) << c.ini;
}

TEST(SettingsToIni, EveryWordRoundTrips) {
  const char* const entries[] = {
      "border = single",
      "border = tool",
      "size = custom",
      "size = minimised",
      "position = custom",
      "quality = low",
      "left-button = no-input",
      "right-button = host-menu",
      "close = exit-command-only",
      "scale = exact-fit",
      "scale = no-scale",
      "backing-colour = window",
      "backing-colour = #102030",
      "background-colour = #A0B0C0",
      "taskbar-button = no",
      "title-bar = no",
      "reinstall-player = yes",
      "base = none",
      "base = file:///C:/movies/",
      "title = \" padded \"",
      "opacity = 30",
  };
  for (const char* entry : entries) {
    // Each entry is parsed without a header, so the header is optional.
    const SettingsRecord record = SettingsFromIni(entry);
    const std::string ini = SettingsToIni(record);
    // The entry must appear whole between two CRLFs, so it cannot be the first line of the output.
    EXPECT_NE(ini.find(std::string("\r\n") + entry + "\r\n"), std::string::npos)
        << entry << " not in\n"
        << ini;
    EXPECT_EQ(SettingsFromIni(ini).Lines(), record.Lines()) << entry;
  }
}

TEST(SettingsToIni, ExampleRecord) {
  const std::string ini = SettingsToIni(SettingsRecord::Example());
  // "[projector]\r\n" is 13 characters, so the output starts with the header.
  EXPECT_EQ(ini.substr(0, 13), "[projector]\r\n");
  for (const char* entry :
       {"border = none", "title = My Flash Movie", "size = maximised", "position = centred",
        "height = 347", "width = 686", "opacity = 125", "scale = show-all", "backing-colour =",
        "background-colour =", "loop = yes", "reinstall-player = no", "base = none"}) {
    EXPECT_NE(ini.find(std::string("\r\n") + entry + "\r\n"), std::string::npos) << entry;
  }
  // backing-color is accepted on reading, but only the backing-colour spelling is written.
  EXPECT_EQ(ini.find("backing-color ="), std::string::npos) << "aliases are read, not written";
}

TEST(SettingsToIni, UnlistedCodesTakeTheirOtherMeaning) {
  std::vector<std::string> lines = SettingsRecord::Example().Lines();
  // "BT9" is not a listed border code, and lower-case "max" and "yes" do not match the listed
  // codes "MAX" and "Yes", so each line falls back to a default word: sizeable, default and no.
  lines[sl::kBorder - 1] = "BT9";
  lines[sl::kSizeMode - 1] = "max";
  lines[sl::kReinstall - 1] = "yes";
  const std::string ini = SettingsToIni(SettingsRecord(lines));
  EXPECT_NE(ini.find("\r\nborder = sizeable\r\n"), std::string::npos);
  EXPECT_NE(ini.find("\r\nsize = default\r\n"), std::string::npos);
  EXPECT_NE(ini.find("\r\nreinstall-player = no\r\n"), std::string::npos);
}

}  // namespace
}  // namespace vantrel
