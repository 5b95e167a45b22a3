// Editing a text field apart from any movie: typing under restrict, maxChars and multiline,
// deleting, moving the caret over laid-out lines, selecting by point and by word, and the view
// following the caret. Glyphs are square: a 10-pixel character is 200 twips wide.
#include "core/player/text_editing.h"

#include <gtest/gtest.h>

#include "square_fonts.h"

namespace vantrel::player {
namespace {

// A 10-pixel square glyph advances 10 × 20 = 200 twips, and each laid-out line is one glyph tall,
// so kLine equals kChar; the points tested below are built from these in twips.
constexpr double kChar = 200;  // twips
constexpr double kLine = 200;

// An input field with its own square fonts: tests edit state directly and ask for a layout only
// where caret moves or hit tests need one.
struct Field {
  TextFieldState state;
  testing::SquareFonts fonts;

  // Sizes are given in pixels and stored in twips, so the default 200 × 100 box is 4000 × 2000;
  // the size-10 new format is set before SetFieldText takes the text.
  Field(std::u16string text, double widthPixels = 200, double heightPixels = 100) {
    state.newFormat.size = 10;
    state.bounds = {0, 0, widthPixels * 20, heightPixels * 20, true};
    state.input = true;
    SetFieldText(state, std::move(text));
  }
  // Tests call this only after the state the layout depends on is set, such as multiline before
  // the caret moves over lines.
  const render::TextLayout& Layout() { return *FieldLayout(state, &fonts); }
};

// Keeps the low byte of each UTF-16 unit, so the result reads right only for ASCII text such as
// "secret".
std::string Narrow(const std::u16string& text) {
  return std::string(text.begin(), text.end());
}

// One InsertText call: anchor and caret may come in either order, maxChars 0 sets no length limit,
// an empty restrict adds no character filter, and changed is what InsertText returns.
struct TypingCase {
  const char* name;
  std::u16string text;
  size_t anchor, caret;
  bool multiline;
  int maxChars;
  std::u16string restrict;
  std::u16string typed;
  std::u16string expected;
  size_t expectedCaret;
  bool changed;
};

TEST(TextEditing, TypingFollowsTheFieldsRules) {
  // Worked cases: "maxChars cuts a paste" leaves room for 4 − 2 = 2 characters, so "cd" goes in
  // and the caret ends at 4; replacing "ab" in "abcd" leaves 2, so only "XY" fits and the caret
  // ends at 2; refused text returns false with the caret still at 2, the selection's end; an emoji
  // is a surrogate pair, so the caret lands at 2.
  const TypingCase cases[] = {
      {"into empty", u"", 0, 0, false, 0, u"", u"a", u"a", 1, true},
      {"at the caret", u"ac", 1, 1, false, 0, u"", u"b", u"abc", 2, true},
      {"over a selection", u"abcd", 1, 3, false, 0, u"", u"X", u"aXd", 2, true},
      {"selection made backwards", u"abcd", 3, 1, false, 0, u"", u"X", u"aXd", 2, true},
      {"restrict lets digits in", u"1", 1, 1, false, 0, u"0-9", u"a2b3", u"123", 3, true},
      {"restrict takes a range out", u"", 0, 0, false, 0, u"^a-c", u"abcxyz", u"xyz", 3, true},
      {"refused text keeps the selection", u"12", 0, 2, false, 0, u"0-9", u"x", u"12", 2, false},
      {"maxChars cuts a paste", u"ab", 2, 2, false, 4, u"", u"cdef", u"abcd", 4, true},
      {"maxChars full", u"abcd", 4, 4, false, 4, u"", u"e", u"abcd", 4, false},
      {"maxChars counts the replaced selection", u"abcd", 0, 2, false, 4, u"", u"XYZ", u"XYcd", 2,
       true},
      {"single line stops at a break", u"", 0, 0, false, 0, u"", u"one\r\ntwo", u"one", 3, true},
      {"multiline keeps breaks as CR", u"", 0, 0, true, 0, u"", u"a\r\nb\nc", u"a\rb\rc", 5, true},
      {"control characters left out", u"", 0, 0, false, 0, u"", u"a\x01" u"b", u"ab", 2, true},
      {"beyond the BMP", u"", 0, 0, false, 0, u"", u"\U0001F600", u"\U0001F600", 2, true},
  };
  for (const TypingCase& c : cases) {
    Field f(c.text);
    f.state.multiline = c.multiline;
    f.state.maxChars = c.maxChars;
    f.state.anchor = c.anchor;
    f.state.caret = c.caret;
    // restrict is passed with each call rather than read from the state.
    bool changed = InsertText(f.state, c.typed, c.restrict);
    EXPECT_EQ(f.state.content.text, c.expected) << c.name;
    EXPECT_EQ(f.state.caret, c.expectedCaret) << c.name;
    EXPECT_EQ(changed, c.changed) << c.name;
  }
}

// Apply(1, 2) bolds only b; "c" typed at 2 takes b's bold, while "_" typed at 0 has no character
// before it and comes out plain like a.
TEST(TextEditing, TypedTextTakesTheFormatBeforeIt) {
  Field f(u"ab");
  f.state.content.Apply(1, 2, [](render::CharFormat& format) { format.bold = true; });
  SetSelection(f.state, 2, 2);
  InsertText(f.state, u"c", {});
  SetSelection(f.state, 0, 0);
  InsertText(f.state, u"_", {});
  EXPECT_EQ(f.state.content.text, u"_abc");
  EXPECT_FALSE(f.state.content.FormatAt(0).bold);
  EXPECT_FALSE(f.state.content.FormatAt(1).bold);
  EXPECT_TRUE(f.state.content.FormatAt(2).bold);
  EXPECT_TRUE(f.state.content.FormatAt(3).bold);
  // Adjacent runs with equal formats must end up merged: "_a" plain and "bc" bold, the bold run
  // ending at the text length 4.
  ASSERT_EQ(f.state.content.runs.size(), 2u);
  EXPECT_EQ(f.state.content.runs.back().end, 4u);
}

struct DeleteCase {
  const char* name;
  std::u16string text;
  size_t anchor, caret;
  bool forward;
  std::u16string expected;
  size_t expectedCaret;
};

TEST(TextEditing, BackspaceAndDelete) {
  const DeleteCase cases[] = {
      {"backspace", u"abc", 2, 2, false, u"ac", 1},
      {"backspace at the start", u"abc", 0, 0, false, u"abc", 0},
      {"delete", u"abc", 1, 1, true, u"ac", 1},
      {"delete at the end", u"abc", 3, 3, true, u"abc", 3},
      {"a selection either way", u"abcd", 3, 1, false, u"ad", 1},
      {"delete a selection", u"abcd", 1, 3, true, u"ad", 1},
      {"backspace takes CR LF whole", u"a\r\nb", 3, 3, false, u"ab", 1},
      {"delete takes CR LF whole", u"a\r\nb", 1, 1, true, u"ab", 1},
  };
  for (const DeleteCase& c : cases) {
    Field f(c.text);
    f.state.anchor = c.anchor;
    f.state.caret = c.caret;
    // CR LF counts as one break: backspace from 3 in "a\r\nb" removes both units and leaves the
    // caret at 1.
    c.forward ? DeleteForward(f.state) : DeleteBackward(f.state);
    EXPECT_EQ(f.state.content.text, c.expected) << c.name;
    EXPECT_EQ(f.state.caret, c.expectedCaret) << c.name;
    // Every delete collapses the selection, so the anchor ends on the caret.
    EXPECT_EQ(f.state.anchor, c.expectedCaret) << c.name;
  }
}

struct MoveCase {
  const char* name;
  size_t anchor, caret;
  CaretMove move;
  bool extend;
  size_t expectedAnchor, expectedCaret;
};

// In "abc\rdefgh\rij" lines start at 0, 4 and 10 and end at 3, 9 and 12. Down from 1 keeps column
// 1, giving 4 + 1 = 5; down from 8 (column 4) is clipped to 12, the end of "ij"; shift+up from 11
// keeps the anchor at 11 and moves the caret to column 1 of the middle line, 5.
TEST(TextEditing, CaretMovesOverLines) {
  // Three lines: "abc", "defgh", "ij".
  const MoveCase cases[] = {
      {"left", 2, 2, CaretMove::Left, false, 1, 1},
      {"left at the start", 0, 0, CaretMove::Left, false, 0, 0},
      {"left collapses a selection to its start", 1, 3, CaretMove::Left, false, 1, 1},
      {"right collapses a selection to its end", 3, 1, CaretMove::Right, false, 3, 3},
      {"shift+left extends", 2, 2, CaretMove::Left, true, 2, 1},
      {"shift+right over a line break", 3, 3, CaretMove::Right, true, 3, 4},
      {"home goes to the line's start", 6, 6, CaretMove::LineStart, false, 4, 4},
      {"end goes to the line's end", 5, 5, CaretMove::LineEnd, false, 9, 9},
      {"shift+end selects to the line's end", 5, 5, CaretMove::LineEnd, true, 5, 9},
      {"shift+home selects to the line's start", 7, 7, CaretMove::LineStart, true, 7, 4},
      {"down keeps the column", 1, 1, CaretMove::Down, false, 5, 5},
      {"down to a shorter line stops at its end", 8, 8, CaretMove::Down, false, 12, 12},
      {"up from the first line goes to the start", 2, 2, CaretMove::Up, false, 0, 0},
      {"down from the last line goes to the end", 10, 10, CaretMove::Down, false, 12, 12},
      {"up with shift", 11, 11, CaretMove::Up, true, 11, 5},
      {"text end", 0, 0, CaretMove::TextEnd, false, 12, 12},
  };
  for (const MoveCase& c : cases) {
    Field f(u"abc\rdefgh\rij");
    // multiline is set before Layout is built at the MoveCaret call, so the CRs split the text
    // into lines.
    f.state.multiline = true;
    f.state.anchor = c.anchor;
    f.state.caret = c.caret;
    MoveCaret(f.state, f.Layout(), c.move, c.extend);
    EXPECT_EQ(f.state.anchor, c.expectedAnchor) << c.name;
    EXPECT_EQ(f.state.caret, c.expectedCaret) << c.name;
  }
}

TEST(TextEditing, PointsAndWordsSelect) {
  Field f(u"one two\rthree, four");
  f.state.multiline = true;
  const render::TextLayout& layout = f.Layout();
  // Points are in twips from the field's origin, with the first glyph one gutter in from the left
  // and top.
  double left = render::kGutter, top = render::kGutter;
  EXPECT_EQ(IndexAtPoint(f.state, layout, left + 10, top + 10), 0u);
  // The nearer edge of the character wins.
  EXPECT_EQ(IndexAtPoint(f.state, layout, left + 2 * kChar + 90, top + 10), 2u);
  // 110 twips into "e" (twips 400–600 of the line) is past its 100-twip midpoint, so the index
  // after it, 3.
  EXPECT_EQ(IndexAtPoint(f.state, layout, left + 2 * kChar + 110, top + 10), 3u);
  // Far right of line one gives 7, its end just before the CR.
  EXPECT_EQ(IndexAtPoint(f.state, layout, left + 50 * kChar, top + 10), 7u);
  // The second line starts at 8; 10 twips into its second glyph is nearer that glyph's left edge,
  // so 9.
  EXPECT_EQ(IndexAtPoint(f.state, layout, left + kChar, top + kLine + 10), 9u);
  // Ten lines down lies below both lines of text, so the last line is used and its left edge gives
  // its start, 8.
  EXPECT_EQ(IndexAtPoint(f.state, layout, left, top + 10 * kLine), 8u);

  struct WordCase {
    size_t at, begin, end;
  } words[] = {{1, 0, 3}, {3, 3, 4}, {9, 8, 13}, {13, 13, 14}, {18, 15, 19}, {40, 15, 19}};
  for (const WordCase& w : words) {
    SelectWordAt(f.state, w.at);
    EXPECT_EQ(SelectionBegin(f.state), w.begin) << w.at;
    EXPECT_EQ(SelectionEnd(f.state), w.end) << w.at;
  }
}

TEST(TextEditing, PasswordFieldsGiveNothingToCopy) {
  Field f(u"secret");
  SelectAll(f.state);
  EXPECT_EQ(Narrow(SelectedText(f.state)), "secret");
  f.state.password = true;
  // The text stays selected, but a password field gives an empty string to copy.
  EXPECT_EQ(SelectedText(f.state), u"");
}

TEST(TextEditing, TheViewFollowsTheCaret) {
  // Eight characters fit beside the gutters.
  Field wide(u"0123456789abcdefghij", 84, 40);
  wide.state.caret = wide.state.anchor = 20;
  EXPECT_TRUE(ScrollToCaret(wide.state, wide.Layout()));
  // With the caret after character 20, the first visible character becomes 20 − 8 = 12, so hscroll
  // is 12 × 10 = 120 pixels.
  EXPECT_EQ(wide.state.hscroll, 120);
  wide.state.caret = wide.state.anchor = 0;
  EXPECT_TRUE(ScrollToCaret(wide.state, wide.Layout()));
  EXPECT_EQ(wide.state.hscroll, 0);
  // The caret is already in view, so nothing scrolls and the call returns false.
  EXPECT_FALSE(ScrollToCaret(wide.state, wide.Layout()));

  Field tall(u"a\rb\rc\rd\re", 100, 2 * 10 + 4);
  tall.state.multiline = true;
  tall.state.caret = tall.state.anchor = 8;
  EXPECT_TRUE(ScrollToCaret(tall.state, tall.Layout()));
  EXPECT_EQ(tall.state.scroll, 4);
  tall.state.caret = tall.state.anchor = 2;
  EXPECT_TRUE(ScrollToCaret(tall.state, tall.Layout()));
  EXPECT_EQ(tall.state.scroll, 2);
}

}  // namespace
}  // namespace vantrel::player
