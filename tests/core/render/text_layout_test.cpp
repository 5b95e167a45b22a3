// Text field layout, HTML and restrict patterns, with a font whose every glyph is one em wide
// (made here so that positions follow from the rules alone), and with a real font file.
#include "core/render/text_layout.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/player/text_field.h"
#include "core/render/font_files.h"
#include "core/render/html_text.h"

namespace vantrel::render {
namespace {

// Widths and heights are given in pixels and multiplied by this to reach the twips that LayoutBox
// and the layout results use.
constexpr double kPx = 20;  // twips

// Ascent 800, descent 224 em units; every glyph one em wide.
class SquareFont : public FontFace {
 public:
  // Ascent plus descent is 800 + 224 = 1024 em units, so a line's height comes out equal to the
  // format's size in pixels (10 here), as the tests below assume.
  double Ascent() const override { return 800; }
  double Descent() const override { return 224; }
  // The character is ignored and the same glyph is returned for every code unit, so each character
  // advances by exactly one em.
  const Glyph* GlyphFor(char16_t) override { return &glyph_; }

 private:
  // An empty outline with an advance of kEmUnits, meaning one full em; at size 10 every character
  // is 10 pixels wide.
  Glyph glyph_{std::make_shared<Shape>(), kEmUnits};
};

// 10-pixel characters, lines 10 pixels high.
CharFormat TenPixels() {
  // Only the size is set, so alignment, margins, indent and leading keep CharFormat's defaults
  // unless a test changes them.
  CharFormat format;
  format.size = 10;
  return format;
}

// Lays out the text as one run in a box 1000 pixels high, so height never limits the result; the
// lambda ignores the format and hands back the same SquareFont for every run.
TextLayout Lay(std::u16string text, double widthPx, bool wrap, CharFormat format = TenPixels()) {
  StyledText styled;
  styled.Append(text, format);
  LayoutBox box;
  box.width = widthPx * kPx;
  box.height = 1000 * kPx;
  box.wordWrap = wrap;
  auto font = std::make_shared<SquareFont>();
  return LayOutText(styled, box, [font](const CharFormat&) { return font; });
}

// Turns each laid line's [begin, end) range back into a substring; break characters fall outside
// the ranges, so "ab\ncd" gives "ab" and "cd".
std::vector<std::u16string> Lines(const std::u16string& text, const TextLayout& layout) {
  std::vector<std::u16string> lines;
  for (const LaidLine& line : layout.lines)
    lines.push_back(text.substr(line.begin, line.end - line.begin));
  return lines;
}

struct BreakCase {
  const char* what;
  std::u16string text;
  double widthPx;
  bool wrap;
  std::vector<std::u16string> lines;
};

TEST(TextLayout, BreaksLines) {
  // 4 pixels of gutter on the two sides: a 34-pixel field holds three characters.
  const BreakCase cases[] = {
      {"one line", u"abc", 100, false, {u"abc"}},
      {"newline", u"ab\ncd", 100, false, {u"ab", u"cd"}},
      {"carriage return and newline break once", u"ab\r\ncd", 100, false, {u"ab", u"cd"}},
      {"empty lines stay", u"a\r\rb", 100, false, {u"a", u"", u"b"}},
      {"no wrap runs over", u"aa bb cc", 34, false, {u"aa bb cc"}},
      {"wrap between words", u"aa bb cc", 34, true, {u"aa", u"bb", u"cc"}},
      {"two words fit", u"a b cc", 34, true, {u"a b", u"cc"}},
      {"a long word is broken", u"abcdefg", 34, true, {u"abc", u"def", u"g"}},
      {"a field narrower than a character still moves on", u"abc", 1, true, {u"a", u"b", u"c"}},
      {"trailing break gives an empty last line", u"ab\r", 100, false, {u"ab", u""}},
  };
  // Each case gets its own layout; the message names the case when the lines differ.
  for (const BreakCase& c : cases) {
    TextLayout layout = Lay(c.text, c.widthPx, c.wrap);
    EXPECT_EQ(Lines(c.text, layout), c.lines) << c.what;
  }
}

struct AlignCase {
  TextAlign align;
  double leftPx;  // of the line "ab" in a 104-pixel field
};

TEST(TextLayout, AlignsLinesInTheField) {
  // The field is 104 pixels, 2 of gutter per side leave 100, and "ab" is 20 wide: right puts it at
  // 104 - 2 - 20 = 82, center at 2 + 80 / 2 = 42, and justify on a single line stays at the left.
  const AlignCase cases[] = {{TextAlign::Left, 2},
                             {TextAlign::Right, 104 - 2 - 20},
                             {TextAlign::Center, 2 + (100 - 20) / 2.0},
                             {TextAlign::Justify, 2}};
  for (const AlignCase& c : cases) {
    CharFormat format = TenPixels();
    format.align = c.align;
    TextLayout layout = Lay(u"ab", 104, false, format);
    ASSERT_EQ(layout.lines.size(), 1u);
    EXPECT_DOUBLE_EQ(layout.lines[0].left, c.leftPx * kPx) << static_cast<int>(c.align);
    // The second glyph sits one 10-pixel advance after the line's left edge, so glyphs move with
    // the line.
    EXPECT_DOUBLE_EQ(layout.glyphs[1].x, (c.leftPx + 10) * kPx);
  }
}

TEST(TextLayout, JustifyStretchesSpacesOfWrappedLinesOnly) {
  CharFormat format = TenPixels();
  format.align = TextAlign::Justify;
  // 64 pixels: "a b c" (50) fits, "d" goes to the next line.
  TextLayout layout = Lay(u"a b c d", 64, true, format);
  ASSERT_EQ(layout.lines.size(), 2u);
  // The 10 spare pixels are spread over the line's two spaces, making the first line exactly 60
  // wide; 'c' (glyph 4) moves from 2 + 40 to 2 + 50.
  EXPECT_DOUBLE_EQ(layout.lines[0].width, 60 * kPx);
  EXPECT_DOUBLE_EQ(layout.glyphs[4].x, (2 + 50) * kPx) << "two spaces took 5 pixels more each";
  // The last line is not stretched, so "d" stays 10 wide.
  EXPECT_DOUBLE_EQ(layout.lines[1].width, 10 * kPx);
}

TEST(TextLayout, MarginsIndentAndLeading) {
  CharFormat format = TenPixels();
  format.leftMargin = 5;
  format.indent = 7;
  format.leading = 3;
  TextLayout layout = Lay(u"ab\ncd", 200, false, format);
  ASSERT_EQ(layout.lines.size(), 2u);
  // Left edge is gutter 2 + leftMargin 5 + indent 7 = 14 pixels; the line after "\n" starts a new
  // paragraph, so it is indented again.
  EXPECT_DOUBLE_EQ(layout.lines[0].left, (2 + 5 + 7) * kPx) << "first line indented";
  EXPECT_DOUBLE_EQ(layout.lines[1].left, (2 + 5 + 7) * kPx) << "each paragraph is indented";
  // Line pitch is the 10-pixel height plus 3 of leading.
  EXPECT_DOUBLE_EQ(layout.lines[1].top - layout.lines[0].top, 13 * kPx);
  // The widest line is 5 + 7 + 20 = 32 pixels, and the height is 13 for the first line plus 10 for
  // the second, with no trailing leading.
  EXPECT_DOUBLE_EQ(layout.textWidth, (5 + 7 + 20) * kPx);
  EXPECT_DOUBLE_EQ(layout.textHeight, 23 * kPx) << "the last line's leading is not counted";
}

TEST(TextLayout, PasswordShowsStars) {
  StyledText styled;
  styled.Append(u"secret", TenPixels());
  LayoutBox box;
  box.password = true;
  std::u16string asked;
  // Records every character the layout asks the font for, so the test sees what is drawn rather
  // than what is stored.
  class Recording : public SquareFont {
   public:
    explicit Recording(std::u16string& asked) : asked_(asked) {}
    const Glyph* GlyphFor(char16_t c) override {
      asked_ += c;
      return SquareFont::GlyphFor(c);
    }
    std::u16string& asked_;
  };
  auto font = std::make_shared<Recording>(asked);
  LayOutText(styled, box, [font](const CharFormat&) { return font; });
  // One star is asked for each of the six letters of "secret", and none of the letters themselves.
  EXPECT_EQ(asked, u"******");
}

struct ScrollCase {
  int lines;
  double boxHeightPx;
  int maxScroll;
  int bottomScrollAtOne;
};

TEST(TextLayout, ScrollLimits) {
  // Lines are 10 pixels; the box loses 4 pixels to the gutter.
  const ScrollCase cases[] = {
      {1, 100, 1, 1}, {10, 34, 8, 3}, {10, 33, 9, 2}, {10, 104, 1, 10}, {3, 5, 3, 1},
  };
  for (const ScrollCase& c : cases) {
    std::u16string text;
    for (int i = 0; i < c.lines; ++i) text += i ? u"\ra" : u"a";
    TextLayout layout = Lay(text, 100, false);
    EXPECT_EQ(MaxScroll(layout, c.boxHeightPx * kPx), c.maxScroll)
        << c.lines << " in " << c.boxHeightPx;
    EXPECT_EQ(BottomScroll(layout, c.boxHeightPx * kPx, 1), c.bottomScrollAtOne)
        << c.lines << " in " << c.boxHeightPx;
  }
  // Ten characters make 100 pixels; a 54-pixel box less 4 of gutter shows 50, leaving 50 to
  // scroll, and a box wider than the text leaves 0.
  TextLayout wide = Lay(u"abcdefghij", 54, false);
  EXPECT_EQ(MaxHScroll(wide, 54 * kPx), 50);
  EXPECT_EQ(MaxHScroll(wide, 200 * kPx), 0);
}

TEST(TextLayout, FormatsApplyToRanges) {
  StyledText text;
  text.Append(u"abcdef", TenPixels());
  // The range is half-open, so only indices 2 and 3 turn bold, splitting the text into three runs.
  text.Apply(2, 4, [](CharFormat& f) { f.bold = true; });
  ASSERT_EQ(text.runs.size(), 3u);
  EXPECT_FALSE(text.FormatAt(1).bold);
  EXPECT_TRUE(text.FormatAt(2).bold);
  EXPECT_TRUE(text.FormatAt(3).bold);
  EXPECT_FALSE(text.FormatAt(4).bold);
  text.Apply(0, 6, [](CharFormat& f) { f.bold = true; });
  // Making every character bold leaves three runs with equal formats, which merge into one.
  EXPECT_EQ(text.runs.size(), 1u) << "equal neighbours merge";
}

struct HtmlCase {
  const char* what;
  std::u16string html;
  std::u16string text;
};

TEST(HtmlText, ReadsTextFromMarkup) {
  const HtmlCase cases[] = {
      {"plain", u"hello", u"hello"},
      {"paragraphs", u"<p>one</p><p>two</p>", u"one\rtwo"},
      {"break", u"a<br>b<BR/>c", u"a\rb\rc"},
      {"entities", u"&lt;&gt;&amp;&quot;&apos;&#65;&#x42;", u"<>&\"'AB"},
      {"unknown entity is text", u"a &bogus; b", u"a &bogus; b"},
      {"unterminated entity is text", u"a &amp b", u"a &amp b"},
      {"unknown tags are left out", u"a<blink>b</blink>c", u"abc"},
      {"a lone < is text", u"1 < 2", u"1 < 2"},
      {"stray end tags are ignored", u"a</b></p>b", u"a\rb"},
      {"unclosed tags end with the text", u"<b><i>x", u"x"},
      {"attributes without quotes", u"<font size=20 color=#ff0000>x</font>", u"x"},
      {"quoted > inside an attribute ends the tag", u"<a href=\"x\">y</a>", u"y"},
      {"list items are paragraphs", u"<li>a</li><li>b</li>", u"a\rb"},
  };
  // Only the plain text is compared here; paragraphs, breaks and list items all become "\r", and
  // unrecognised tags add nothing.
  for (const HtmlCase& c : cases)
    EXPECT_EQ(ParseHtmlText(c.html, CharFormat{}).text, c.text) << c.what;
}

TEST(HtmlText, ReadsFormats) {
  StyledText text = ParseHtmlText(
      u"<p align=\"right\"><font face=\"Arial\" size=\"+2\" color=\"#FF0000\">a<b>b</b></font>"
      u"<u><a href=\"asfunction:go,1\" target=\"_self\">c</a></u></p>"
      u"<textformat leftmargin=\"4\" indent=\"3\" leading=\"2\"><p>d</p></textformat>",
      CharFormat{});
  ASSERT_EQ(text.text, u"abc\rd");
  const CharFormat& a = text.FormatAt(0);
  EXPECT_EQ(a.align, TextAlign::Right);
  EXPECT_EQ(a.font, "Arial");
  // "+2" is relative to the size it starts from, giving 14.
  EXPECT_EQ(a.size, 14);
  // "#FF0000" is stored with 0xFF in the top byte alongside the red.
  EXPECT_EQ(a.color, 0xFFFF0000u);
  EXPECT_FALSE(a.bold);
  EXPECT_TRUE(text.FormatAt(1).bold);
  EXPECT_EQ(text.FormatAt(2).url, "asfunction:go,1");
  EXPECT_EQ(text.FormatAt(2).target, "_self");
  EXPECT_TRUE(text.FormatAt(2).underline);
  // The bold from <b> ends at </b>, so "c" takes only the underline and link.
  EXPECT_FALSE(text.FormatAt(2).bold);
  // Index 3 is the "\r" between paragraphs, so index 4 is "d"; its Left alignment shows the first
  // paragraph's align did not carry over.
  const CharFormat& d = text.FormatAt(4);
  EXPECT_EQ(d.leftMargin, 4);
  EXPECT_EQ(d.indent, 3);
  EXPECT_EQ(d.leading, 2);
  EXPECT_EQ(d.align, TextAlign::Left);
}

TEST(HtmlText, WritesWhatItReads) {
  CharFormat base;
  StyledText text = ParseHtmlText(u"<p align=\"center\">a &amp; <b>b</b></p><p>c</p>", base);
  // Writing the parsed text back out and reading it again must keep every character and the format
  // of each one.
  StyledText again = ParseHtmlText(ToHtmlText(text), base);
  EXPECT_EQ(again.text, text.text);
  for (size_t i = 0; i < text.text.size(); ++i) EXPECT_EQ(again.FormatAt(i), text.FormatAt(i)) << i;
}

struct RestrictCase {
  std::u16string pattern;
  std::u16string allowed, refused;
};

TEST(Restrict, Patterns) {
  const RestrictCase cases[] = {
      {u"", u"aZ9 -", u""},     {u"abc", u"abc", u"dA1"}, {u"A-Z", u"AMZ", u"a@["},
      {u"A-Z0-9", u"Q5", u"q"}, {u"^0-9", u"a ", u"05"},  {u"a-z^q", u"ap", u"qA"},
      {u"\\-\\^", u"-^", u"a"}, {u"^\\\\", u"a", u"\\"},  {u"0-9^5-6", u"04", u"56a"},
  };
  for (const RestrictCase& c : cases) {
    // The pattern is narrowed to a std::string one code unit at a time only for the failure
    // message.
    for (char16_t ch : c.allowed)
      EXPECT_TRUE(player::RestrictAllows(c.pattern, ch))
          << std::string(c.pattern.begin(), c.pattern.end()) << " allows " << char(ch);
    for (char16_t ch : c.refused)
      EXPECT_FALSE(player::RestrictAllows(c.pattern, ch))
          << std::string(c.pattern.begin(), c.pattern.end()) << " refuses " << char(ch);
  }
}

// The device font the text tests ask for, found through its derivative on this machine.
TEST(FontFiles, FindsBitstreamVeraSansThroughDejaVuSans) {
  const char* folder = "/usr/share/fonts/truetype/dejavu";
  // The test is skipped rather than failed when the folder is absent.
  if (!std::filesystem::exists(folder)) GTEST_SKIP() << "fonts-dejavu-core is not installed";
  FontFiles fonts({folder});
  auto face = fonts.Find("Bitstream Vera Sans", false, false);
  ASSERT_TRUE(face);
  const Glyph* h = face->GlyphFor(u'H');
  ASSERT_TRUE(h && h->outline);
  // The expected advance is the given font-unit ratio rescaled to kEmUnits, within 1 unit of
  // rounding.
  EXPECT_NEAR(h->advance, 1540.0 / 2048 * kEmUnits, 1) << "DejaVu Sans's H";
  EXPECT_GT(face->Ascent(), 0);
  EXPECT_GT(face->Descent(), 0);
  EXPECT_TRUE(face->GlyphFor(u' ') && !face->GlyphFor(u' ')->outline) << "a space draws nothing";
  // A lower-case family name with bold asked for still resolves, and to a different face from the
  // regular one.
  auto bold = fonts.Find("bitstream vera sans", true, false);
  ASSERT_TRUE(bold);
  EXPECT_NE(bold, face) << "the bold face";
  // An unknown family still returns some face instead of null.
  EXPECT_TRUE(fonts.Find("No Such Family", false, false)) << "falls back";
}

}  // namespace
}  // namespace vantrel::render
