/*
 * Edits a TextFieldState in place in answer to typing, deleting, caret keys and mouse picks. Every
 * text change goes through Replace and every selection change through SetSelection, which keep
 * caret and anchor in the text and raise field.version when something changed. Screen positions
 * come from a render::TextLayout. Its lines give begin, end and top, and its edges give
 * per-boundary x in twips. Line breaks are stored as '\r', and the deleting and caret steps treat
 * a "\r\n" pair as one character.
 */
#include "core/player/text_editing.h"

#include <algorithm>
#include <cmath>

namespace vantrel::player {
namespace {

// hscroll counts pixels, while layout x positions and field bounds count twips.
constexpr double kTwipsPerPixel = 20;

bool IsLineBreak(char16_t c) {
  return c == u'\r' || c == u'\n';
}

bool IsWordCharacter(char16_t c) {
  // Every UTF-16 unit from 0x80 counts as a word character, so non-ASCII letters and symbols alike
  // join words.
  return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') ||
         c == u'_' || c >= 0x80;
}

size_t Length(const TextFieldState& field) {
  return field.content.text.size();
}

// Typed text takes the format of the character before it; an empty field's new-text format.
const render::CharFormat& InsertFormat(const TextFieldState& field, size_t at) {
  const render::StyledText& content = field.content;
  // An empty field has no character to copy a format from.
  if (content.text.empty()) return field.newFormat;
  return content.FormatAt(at > 0 ? at - 1 : 0);
}

void Replace(TextFieldState& field, size_t from, size_t to, std::u16string_view with) {
  render::CharFormat format = InsertFormat(field, from);
  field.content.Replace(from, to, with, format);
  // The selection collapses just after the inserted text; an empty with only deletes and leaves
  // the caret at from.
  field.caret = field.anchor = from + with.size();
  ++field.version;
}

// What of the text the field takes, before maxChars counts.
std::u16string Admitted(const TextFieldState& field, std::u16string_view text,
                        std::u16string_view restrict) {
  std::u16string admitted;
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    if (IsLineBreak(c)) {
      if (!field.multiline) break;
      // One break for "\r\n", stored as the player stores it.
      if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
      // Both a "\r\n" pair and a lone '\n' become one stored '\r'.
      admitted += u'\r';
      continue;
    }
    // Other control characters below 0x20 are dropped, but tab stays.
    if (c < 0x20 && c != u'\t') continue;
    if (!restrict.empty() && !RestrictAllows(restrict, c)) continue;
    admitted += c;
  }
  return admitted;
}

// The line that holds the index: the last one starting at or before it.
size_t LineOf(const render::TextLayout& layout, size_t index) {
  // upper_bound finds the first line that starts after index; the line before it holds the index.
  auto after = std::upper_bound(layout.lines.begin(), layout.lines.end(), index,
                                [](size_t i, const render::LaidLine& line) { return i < line.begin; });
  if (after == layout.lines.begin()) return 0;
  return static_cast<size_t>(after - layout.lines.begin()) - 1;
}

// The index on the line nearest to x (twips from the field's left).
size_t IndexOnLine(const render::LaidLine& line, double x) {
  const std::vector<double>& edges = line.edges;
  // edges[k] is the x of the boundary before character begin+k, and x goes to the nearer boundary.
  // With begin 5 and edges {0, 100, 250}, x 40 gives 5, x 120 gives 6, and x 300 gives end.
  for (size_t k = 0; k + 1 < edges.size(); ++k)
    if (x < (edges[k] + edges[k + 1]) / 2) return line.begin + k;
  return line.end;
}

}  // namespace

size_t SelectionBegin(const TextFieldState& field) {
  return std::min(field.caret, field.anchor);
}

size_t SelectionEnd(const TextFieldState& field) {
  return std::max(field.caret, field.anchor);
}

void SetSelection(TextFieldState& field, size_t anchor, size_t caret) {
  size_t length = Length(field);
  anchor = std::min(anchor, length);
  caret = std::min(caret, length);
  // When both ends stay the same, version does not change either.
  if (field.anchor == anchor && field.caret == caret) return;
  field.anchor = anchor;
  field.caret = caret;
  ++field.version;
}

void SelectAll(TextFieldState& field) {
  SetSelection(field, 0, Length(field));
}

std::u16string SelectedText(const TextFieldState& field) {
  if (field.password) return {};
  // Both ends are clamped, since the stored ends may lie past the text's current length.
  size_t begin = std::min(SelectionBegin(field), Length(field));
  return field.content.text.substr(begin, std::min(SelectionEnd(field), Length(field)) - begin);
}

bool InsertText(TextFieldState& field, std::u16string_view text, std::u16string_view restrict) {
  size_t begin = std::min(SelectionBegin(field), Length(field));
  size_t end = std::min(SelectionEnd(field), Length(field));
  std::u16string admitted = Admitted(field, text, restrict);
  if (field.maxChars > 0) {
    // This is the room maxChars leaves once the selection is removed. With maxChars 10, 8
    // characters and 2 selected, kept is 6 and room is 4, so pasting "abcdef" puts in "abcd". Text
    // already longer than maxChars leaves room 0.
    size_t kept = Length(field) - (end - begin);
    size_t room = kept < static_cast<size_t>(field.maxChars)
                      ? static_cast<size_t>(field.maxChars) - kept
                      : 0;
    if (admitted.size() > room) admitted.resize(room);
  }
  // There is nothing to put in and no selection to replace.
  if (admitted.empty() && begin == end) return false;
  // Text that was refused leaves the selection in place.
  if (admitted.empty() && !text.empty()) return false;
  // An empty admitted text gets here only when text itself was empty, and then the selection is
  // deleted.
  Replace(field, begin, end, admitted);
  return true;
}

bool DeleteBackward(TextFieldState& field) {
  size_t begin = std::min(SelectionBegin(field), Length(field));
  size_t end = std::min(SelectionEnd(field), Length(field));
  if (begin == end) {
    // Backspace at the start of the text does nothing.
    if (begin == 0) return false;
    --begin;
    const std::u16string& s = field.content.text;
    // A "\r\n" pair goes as one break.
    if (begin > 0 && s[begin] == u'\n' && s[begin - 1] == u'\r') --begin;
  }
  Replace(field, begin, end, {});
  return true;
}

bool DeleteForward(TextFieldState& field) {
  size_t begin = std::min(SelectionBegin(field), Length(field));
  size_t end = std::min(SelectionEnd(field), Length(field));
  if (begin == end) {
    const std::u16string& s = field.content.text;
    // Delete at the end of the text does nothing.
    if (end >= s.size()) return false;
    ++end;
    // A "\r\n" pair goes as one break.
    if (end < s.size() && s[end - 1] == u'\r' && s[end] == u'\n') ++end;
  }
  Replace(field, begin, end, {});
  return true;
}

CaretPlace PlaceOfIndex(const render::TextLayout& layout, size_t index) {
  if (layout.lines.empty()) return {0, render::kGutter};
  size_t line = LineOf(layout, index);
  const render::LaidLine& laid = layout.lines[line];
  // A line with no edges puts the caret at its left.
  if (laid.edges.empty()) return {line, laid.left};
  // The offset counts from the line's begin, is 0 for an index before it, and is capped at the
  // last edge.
  size_t offset = std::min(index - std::min(index, laid.begin), laid.edges.size() - 1);
  return {line, laid.edges[offset]};
}

void MoveCaret(TextFieldState& field, const render::TextLayout& layout, CaretMove move,
               bool extend) {
  const size_t length = Length(field);
  // The stored caret may lie past the text, so moves start from the clamped value.
  size_t caret = std::min(field.caret, length);
  const bool selected = field.caret != field.anchor;
  const std::u16string& s = field.content.text;
  switch (move) {
    case CaretMove::Left:
      if (selected && !extend) {
        caret = SelectionBegin(field);
      } else if (caret > 0) {
        --caret;
        // Steps over a "\r\n" pair as one character.
        if (caret > 0 && s[caret] == u'\n' && s[caret - 1] == u'\r') --caret;
      }
      break;
    case CaretMove::Right:
      if (selected && !extend) {
        caret = SelectionEnd(field);
      } else if (caret < length) {
        ++caret;
        if (caret < length && s[caret - 1] == u'\r' && s[caret] == u'\n') ++caret;
      }
      break;
    case CaretMove::Up:
    case CaretMove::Down: {
      if (layout.lines.empty()) break;
      CaretPlace place = PlaceOfIndex(layout, caret);
      // Up from the first line goes to the text's start, and Down from the last line goes to its
      // end.
      if (move == CaretMove::Up && place.line == 0) {
        caret = 0;
      } else if (move == CaretMove::Down && place.line + 1 >= layout.lines.size()) {
        caret = length;
      } else {
        size_t line = move == CaretMove::Up ? place.line - 1 : place.line + 1;
        // The caret keeps its x: IndexOnLine picks the nearest boundary on the neighbouring line.
        caret = IndexOnLine(layout.lines[line], place.x);
      }
      break;
    }
    case CaretMove::LineStart:
      if (!layout.lines.empty()) caret = layout.lines[LineOf(layout, caret)].begin;
      break;
    case CaretMove::LineEnd:
      if (!layout.lines.empty()) caret = layout.lines[LineOf(layout, caret)].end;
      break;
    case CaretMove::TextStart:
      caret = 0;
      break;
    case CaretMove::TextEnd:
      caret = length;
      break;
  }
  // With extend the anchor stays and only the caret moves; otherwise both land on the caret, which
  // collapses the selection.
  SetSelection(field, extend ? field.anchor : caret, std::min(caret, length));
}

size_t IndexAtPoint(const TextFieldState& field, const render::TextLayout& layout, double x,
                    double y) {
  if (layout.lines.empty()) return 0;
  // scroll counts lines from 1 and is clamped into the layout's lines.
  size_t first = static_cast<size_t>(
      std::clamp<int>(field.scroll, 1, static_cast<int>(layout.lines.size())) - 1);
  double lx = x - field.bounds.xMin + field.hscroll * kTwipsPerPixel;
  double ly = y - field.bounds.yMin + layout.lines[first].top - layout.lines[0].top;
  size_t line = 0;
  for (size_t i = 0; i < layout.lines.size(); ++i)
    if (layout.lines[i].top <= ly) line = i;
  return std::min(IndexOnLine(layout.lines[line], lx), Length(field));
}

void SelectWordAt(TextFieldState& field, size_t index) {
  const std::u16string& s = field.content.text;
  if (s.empty()) return;
  // An index at or past the end works on the last character.
  index = std::min(index, s.size() - 1);
  if (!IsWordCharacter(s[index])) {
    // A character that belongs to no word is selected alone.
    SetSelection(field, index, index + 1);
    return;
  }
  size_t begin = index, end = index;
  while (begin > 0 && IsWordCharacter(s[begin - 1])) --begin;
  while (end < s.size() && IsWordCharacter(s[end])) ++end;
  SetSelection(field, begin, end);
}

bool ScrollToCaret(TextFieldState& field, const render::TextLayout& layout) {
  if (layout.lines.empty()) return false;
  const int scroll = field.scroll, hscroll = field.hscroll;
  const double height = field.bounds.yMax - field.bounds.yMin;
  const double width = field.bounds.xMax - field.bounds.xMin;
  CaretPlace place = PlaceOfIndex(layout, field.caret);
  // Counted from 1, as scroll is.
  const int line = static_cast<int>(place.line) + 1;
  if (line < field.scroll) field.scroll = line;
  // Scrolls down one line at a time until BottomScroll at the current scroll reaches the caret's
  // line.
  while (field.scroll < line && render::BottomScroll(layout, height, field.scroll) < line)
    ++field.scroll;
  field.scroll = std::clamp(field.scroll, 1, render::MaxScroll(layout, height));
  // This is the visible band of x, inset by the gutter on each side.
  const double left = field.hscroll * kTwipsPerPixel + render::kGutter;
  const double right = field.hscroll * kTwipsPerPixel + width - render::kGutter;
  // Scrolling left brings the caret to the left inset, and scrolling right brings it to the right
  // inset. For example, caret x 2500 in a 2000-twip-wide field gives hscroll ceil((500 + kGutter)
  // / 20).
  if (place.x < left)
    field.hscroll = static_cast<int>(std::floor((place.x - render::kGutter) / kTwipsPerPixel));
  else if (place.x > right)
    field.hscroll =
        static_cast<int>(std::ceil((place.x - width + render::kGutter) / kTwipsPerPixel));
  // hscroll is kept between 0 and MaxHScroll.
  field.hscroll = static_cast<int>(
      std::clamp<double>(field.hscroll, 0, render::MaxHScroll(layout, width)));
  // version moves only when scroll or hscroll changed.
  if (field.scroll == scroll && field.hscroll == hscroll) return false;
  ++field.version;
  return true;
}

}  // namespace vantrel::player
