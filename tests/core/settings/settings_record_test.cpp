/*
 * Tests the settings record, a list of text lines that should number 34, and the readers built on
 * it. Parse splits text into lines and Text joins them back. The accessors count lines from one
 * and throw Failure past either end. ColourValue turns a colour line into a number with its first
 * and last hex pair swapped. ReadSettingsMeaning maps each line to a typed setting, and
 * FindRecordProblems lists the lines that would not convert. Most cases start from
 * SettingsRecord::Example and change one line, so every other setting keeps its example value.
 */
#include "core/settings/settings_record.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/failure.h"
#include "core/settings/settings_lines.h"
#include "core/settings/settings_meaning.h"

namespace vantrel {
namespace {

namespace sl = settings_line;

// Copies the example lines and replaces one. The line number counts from one, so it must lie in
// 1..34 or the index falls outside the vector.
SettingsRecord ExampleWith(int line, const std::string& text) {
  std::vector<std::string> lines = SettingsRecord::Example().Lines();
  lines[line - 1] = text;
  return SettingsRecord(lines);
}

TEST(SettingsRecordParse, SplitsAtEveryLineBreakKind) {
  struct Case {
    std::string text;
    std::vector<std::string> lines;
  };
  // A \r\n, a lone \r and a lone \n each end a line, and a break at the very end adds no empty
  // line after it. "a\n\rb" holds two separate breaks, so an empty line sits between a and b. In
  // "a\r\r\n" the \r ends "a" and the \r\n then ends an empty line.
  const Case cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\r\n", {"a"}},
      {"a\r\nb", {"a", "b"}},
      {"a\rb\nc\r\nd", {"a", "b", "c", "d"}},
      {"\r\n", {""}},
      {"a\r\n\r\nb\r\n", {"a", "", "b"}},
      {"a\n\rb", {"a", "", "b"}},
      {"a\r\r\n", {"a", ""}},
      {" x \r\n", {" x "}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SettingsRecord::Parse(c.text).Lines(), c.lines) << "text '" << c.text << "'";
  }
}

TEST(SettingsRecordParse, ExampleTextRoundTrips) {
  const SettingsRecord example = SettingsRecord::Example();
  ASSERT_EQ(example.LineCount(), 34);
  // Text puts \r\n after every line, the last one included, so parsing it yields the same 34 lines
  // again.
  const std::string text = example.Text();
  EXPECT_EQ(text.substr(0, 21), "NO\r\nBT6\r\nMy Flash Mov");
  EXPECT_EQ(text.substr(text.size() - 15), "\r\n\r\n\r\nLM1\r\nNo\r\n");
  EXPECT_EQ(SettingsRecord::Parse(text).Lines(), example.Lines());
}

TEST(SettingsRecord, ExampleLinesAsShipped) {
  const std::vector<std::string> expected = {"NO",   "BT6",  "My Flash Movie",
                                             "SOT0", "MAX",  "347",
                                             "686",  "CEN",  "0",
                                             "0",    "HI",   "SM0",
                                             "LC2",  "RC2",  "ESC",
                                             "TR0",  "125",  "FI0",
                                             "10",   "FO0",  "10",
                                             "NO",   "KAR0", "SCA0",
                                             "",     "",     "TRC0",
                                             "SIT0", "SIT0", "SC0",
                                             "",     "",     "LM1",
                                             "No"};
  EXPECT_EQ(SettingsRecord::Example().Lines(), expected);
}

// Line, LineIs, NumberLine and ColourLine all take a line number counted from one. LineIs answers
// false past the end rather than throwing. Line throws Failure for 0 or for a line past the end,
// with a message naming the line asked for and the line count.
TEST(SettingsRecord, AccessorsCountFromOne) {
  const SettingsRecord record = SettingsRecord::Parse("first\r\n-5\r\n#102030\r\n");
  EXPECT_EQ(record.Line(1), "first");
  EXPECT_TRUE(record.LineIs(1, "first"));
  EXPECT_FALSE(record.LineIs(1, "FIRST"));
  EXPECT_FALSE(record.LineIs(4, ""));
  EXPECT_EQ(record.NumberLine(2), -5);
  // "#102030" reads as the pairs 10, 20 and 30 and comes back with the first and last pair
  // swapped, giving 0x00302010.
  EXPECT_EQ(record.ColourLine(3), 0x00302010);
  EXPECT_FALSE(record.HasLine(0));
  EXPECT_THROW(record.Line(0), Failure);
  try {
    record.Line(34);
    ADD_FAILURE() << "line 34 of a 3-line record";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.message(), "The settings record has no line 34 (it has 3)");
  }
}

TEST(ColourValue, SwapsRedAndBlue) {
  struct Case {
    const char* line;
    std::int32_t value;
  };
  // ColourValue reads characters two to seven as three hex pairs and returns them in reverse
  // order, so "#123456" gives 0x563412. Absent characters contribute nothing, so "#1234" gives
  // 0x3412 and an empty line gives 0.
  const Case cases[] = {
      {"#FF0000", 0x000000FF},  {"#00FF00", 0x0000FF00}, {"#0000FF", 0x00FF0000},
      {"#123456", 0x00563412},  {"#abcdef", 0x00EFCDAB}, {"", 0},
      {"X102030", 0x00302010},   // the first character is not looked at
      {"#1234567", 0x00563412},  // nor anything after the seventh
      {"#1234", 0x00003412},
  };
  for (const Case& c : cases) EXPECT_EQ(ColourValue(c.line), c.value) << c.line;
}

TEST(ColourValue, FailsWithTheConvertedText) {
  struct Case {
    const char* line;
    const char* message;
  };
  // The text passed to the integer conversion is "$00" followed by the line's third, second and
  // first pair. So "#GG0000" becomes "$000000GG", and "NO", whose only character after the first
  // is O, becomes "$00O". The Failure quotes this converted text, not the line itself.
  const Case cases[] = {
      {"NO", "'$00O' is not a valid integer value"},
      {"#GG0000", "'$000000GG' is not a valid integer value"},
      {"#ZZ", "'$00ZZ' is not a valid integer value"},
  };
  for (const Case& c : cases) {
    try {
      ColourValue(c.line);
      ADD_FAILURE() << "accepted '" << c.line << "'";
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.message(), c.message);
    }
  }
}

// In the example, "BT6" reads as no border, "MAX" as maximised and "CEN" as screen centre. "SIT0"
// and "SC0" leave the taskbar button and the title bar on, and "LM1" turns looping on.
TEST(SettingsMeaning, ExampleRecord) {
  const SettingsMeaning m = ReadSettingsMeaning(SettingsRecord::Example());
  EXPECT_FALSE(m.transparentBackground);
  EXPECT_EQ(m.border, Border::kNone);
  EXPECT_EQ(m.title, "My Flash Movie");
  EXPECT_FALSE(m.stayOnTop);
  EXPECT_EQ(m.sizeMode, SizeMode::kMaximised);
  EXPECT_EQ(m.width, 0) << "lines 6 and 7 count only with a custom size";
  EXPECT_EQ(m.placement, Placement::kScreenCentre);
  EXPECT_EQ(m.top, 0);
  EXPECT_EQ(m.left, 0);
  EXPECT_FALSE(m.lowQuality);
  EXPECT_FALSE(m.playerMenu);
  EXPECT_EQ(m.leftButton, LeftButton::kMovie);
  EXPECT_EQ(m.rightButton, RightButton::kPlayer);
  EXPECT_EQ(m.closeRule, CloseRule::kEscape);
  EXPECT_FALSE(m.translucent);
  EXPECT_EQ(m.opacity, 125);
  EXPECT_FALSE(m.fadeIn);
  EXPECT_EQ(m.fadeInStep, 10);
  EXPECT_FALSE(m.fadeOut);
  EXPECT_EQ(m.fadeOutStep, 10);
  EXPECT_EQ(m.base, "");
  EXPECT_FALSE(m.exactFit);
  EXPECT_FALSE(m.noScale);
  EXPECT_FALSE(m.keepBackingColour);
  EXPECT_EQ(m.backingColour, 0) << "black";
  EXPECT_EQ(m.background, "") << "line 26 empty: empty player background text";
  EXPECT_EQ(m.colourKey, 0) << "and a black colour key";
  EXPECT_FALSE(m.trayIcon);
  EXPECT_TRUE(m.taskbarButton);
  EXPECT_TRUE(m.titleBar);
  EXPECT_TRUE(m.standardCommands) << "line 31 empty";
  EXPECT_TRUE(m.loop);
  EXPECT_FALSE(m.reinstall);
}

TEST(SettingsMeaning, CodesAreExactAndCaseSensitive) {
  struct Case {
    int line;
    const char* text;
    bool (*check)(const SettingsMeaning&);
  };
  // Each line is compared with its codes exactly, case and trailing spaces included. Text that
  // matches none of them gets that line's fallback choice: "bt6" reads as sizeable, "max" as the
  // design size, "XX" as desktop centre, an empty closing line as escape, and "std0" keeps the
  // standard commands. "NO" on the backing-colour line keeps the backing colour at 0. The
  // background line is kept as text and is also converted into the colour key.
  const Case cases[] = {
      {sl::kReinstall, "Yes", [](const SettingsMeaning& m) { return m.reinstall; }},
      {sl::kReinstall, "yes", [](const SettingsMeaning& m) { return !m.reinstall; }},
      {sl::kReinstall, "YES", [](const SettingsMeaning& m) { return !m.reinstall; }},
      {sl::kReinstall, "Yes ", [](const SettingsMeaning& m) { return !m.reinstall; }},
      {sl::kBorder, "bt6", [](const SettingsMeaning& m) { return m.border == Border::kSizeable; }},
      {sl::kBorder, "BT3", [](const SettingsMeaning& m) { return m.border == Border::kDialog; }},
      {sl::kSizeMode, "FLA",
       [](const SettingsMeaning& m) { return m.sizeMode == SizeMode::kMovie; }},
      {sl::kSizeMode, "max",
       [](const SettingsMeaning& m) { return m.sizeMode == SizeMode::kDesign; }},
      {sl::kPosition, "CUS",
       [](const SettingsMeaning& m) { return m.placement == Placement::kCustom; }},
      {sl::kPosition, "XX",
       [](const SettingsMeaning& m) { return m.placement == Placement::kDesktopCentre; }},
      {sl::kLeftButton, "ALLOFF",
       [](const SettingsMeaning& m) { return m.leftButton == LeftButton::kNoInput; }},
      {sl::kRightButton, "RC3",
       [](const SettingsMeaning& m) { return m.rightButton == RightButton::kHostMenu; }},
      {sl::kClosing, "AF4",
       [](const SettingsMeaning& m) { return m.closeRule == CloseRule::kExitCommandOnly; }},
      {sl::kClosing, "NOKE",
       [](const SettingsMeaning& m) { return m.closeRule == CloseRule::kNoEscape; }},
      {sl::kClosing, "",
       [](const SettingsMeaning& m) { return m.closeRule == CloseRule::kEscape; }},
      {sl::kQuality, "LO", [](const SettingsMeaning& m) { return m.lowQuality; }},
      {sl::kBase, "http://example.test/",
       [](const SettingsMeaning& m) { return m.base == "http://example.test/"; }},
      {sl::kBackingColour, "NO",
       [](const SettingsMeaning& m) { return m.keepBackingColour && m.backingColour == 0; }},
      {sl::kBackingColour, "#FF8000",
       [](const SettingsMeaning& m) { return m.backingColour == 0x000080FF; }},
      {sl::kBackgroundColour, "#00FF00",
       [](const SettingsMeaning& m) { return m.background == "#00FF00" && m.colourKey == 0xFF00; }},
      {sl::kNoTaskbarButton, "SIT1", [](const SettingsMeaning& m) { return !m.taskbarButton; }},
      {sl::kNoTitleBar, "SC1", [](const SettingsMeaning& m) { return !m.titleBar; }},
      {sl::kStandardCommands, "STD0",
       [](const SettingsMeaning& m) { return !m.standardCommands; }},
      {sl::kStandardCommands, "std0",
       [](const SettingsMeaning& m) { return m.standardCommands; }},
      {sl::kLoop, "LM0", [](const SettingsMeaning& m) { return !m.loop; }},
      {sl::kTrayIcon, "SIT1", [](const SettingsMeaning& m) { return m.trayIcon; }},
      {sl::kNoScale, "SCA1", [](const SettingsMeaning& m) { return m.noScale; }},
      {sl::kExactFit, "KAR1", [](const SettingsMeaning& m) { return m.exactFit; }},
  };
  // Each case builds a fresh record from the example, so no change carries over into the next
  // case.
  for (const Case& c : cases) {
    EXPECT_TRUE(c.check(ReadSettingsMeaning(ExampleWith(c.line, c.text))))
        << "line " << c.line << " = '" << c.text << "'";
  }
}

// The height and width lines are converted only when the size-mode line is "CUS"; otherwise width
// stays 0, as the example test shows.
TEST(SettingsMeaning, CustomSizeConvertsLinesSixAndSeven) {
  std::vector<std::string> lines = SettingsRecord::Example().Lines();
  lines[sl::kSizeMode - 1] = "CUS";
  lines[sl::kHeight - 1] = "300";
  lines[sl::kWidth - 1] = "400";
  const SettingsMeaning m = ReadSettingsMeaning(SettingsRecord(lines));
  EXPECT_EQ(m.sizeMode, SizeMode::kCustom);
  EXPECT_EQ(m.height, 300);
  EXPECT_EQ(m.width, 400);
}

// ReadSettingsMeaning throws on a number line that does not convert instead of skipping it, and
// the message quotes the line's text.
TEST(SettingsMeaning, NonNumberFailsWithTheLineText) {
  try {
    ReadSettingsMeaning(ExampleWith(sl::kOpacity, "half"));
    ADD_FAILURE() << "opacity 'half' accepted";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.message(), "'half' is not a valid integer value");
  }
}

TEST(FindRecordProblems, ExampleHasNone) {
  EXPECT_TRUE(FindRecordProblems(SettingsRecord::Example()).empty());
}

// FindRecordProblems gives one problem per bad line, with its number, its text and a message
// containing "line N ('text')". Empty text, a decimal and a trailing space all fail, while "-20"
// and "$10" pass. Height and width are checked only under a custom size. The backing-colour line
// accepts "NO" where the background-colour line does not.
TEST(FindRecordProblems, NamesLineAndTextOfNonNumbers) {
  struct Case {
    int line;
    const char* text;
    bool customSize;
    int problemLine;  // 0: no problem expected
  };
  const Case cases[] = {
      {sl::kTop, "ten", false, sl::kTop},
      {sl::kLeft, "", false, sl::kLeft},
      {sl::kOpacity, "12.5", false, sl::kOpacity},
      {sl::kFadeInStep, "x", false, sl::kFadeInStep},
      {sl::kFadeOutStep, "1 ", false, sl::kFadeOutStep},
      {sl::kHeight, "tall", false, 0},
      {sl::kHeight, "tall", true, sl::kHeight},
      {sl::kWidth, "wide", true, sl::kWidth},
      {sl::kBackingColour, "NO", false, 0},
      {sl::kBackingColour, "#GGGGGG", false, sl::kBackingColour},
      {sl::kBackgroundColour, "NO", false, sl::kBackgroundColour},
      {sl::kBackgroundColour, "#FFFFFF", false, 0},
      {sl::kTop, "$10", false, 0},
      {sl::kTop, "-20", false, 0},
  };
  for (const Case& c : cases) {
    std::vector<std::string> lines = SettingsRecord::Example().Lines();
    if (c.customSize) lines[sl::kSizeMode - 1] = "CUS";
    lines[c.line - 1] = c.text;
    const std::vector<RecordProblem> problems = FindRecordProblems(SettingsRecord(lines));
    if (c.problemLine == 0) {
      EXPECT_TRUE(problems.empty()) << "line " << c.line << " '" << c.text << "'";
      continue;
    }
    ASSERT_EQ(problems.size(), 1u) << "line " << c.line << " '" << c.text << "'";
    EXPECT_EQ(problems[0].line, c.problemLine);
    EXPECT_EQ(problems[0].text, c.text);
    EXPECT_NE(
        problems[0].message.find("line " + std::to_string(c.problemLine) + " ('" + c.text + "')"),
        std::string::npos)
        << problems[0].message;
  }
}

TEST(FindRecordProblems, RequiresExactly34Lines) {
  for (int count : {0, 1, 33, 35}) {
    std::vector<std::string> lines = SettingsRecord::Example().Lines();
    lines.resize(count, "");
    const std::vector<RecordProblem> problems = FindRecordProblems(SettingsRecord(lines));
    ASSERT_FALSE(problems.empty()) << count << " lines";
    EXPECT_EQ(problems[0].line, 0);
    EXPECT_EQ(problems[0].message,
              "the record has " + std::to_string(count) + " lines; it must have exactly 34");
  }
}

TEST(FindRecordProblems, ThirtyThreeLinesOfText) {
  std::string text = SettingsRecord::Example().Text();
  text.erase(text.size() - 4);  // drop "No\r\n"
  const SettingsRecord record = SettingsRecord::Parse(text);
  EXPECT_EQ(record.LineCount(), 33);
  EXPECT_THROW(record.Line(sl::kReinstall), Failure);
  EXPECT_EQ(FindRecordProblems(record).size(), 1u);
}

}  // namespace
}  // namespace vantrel
