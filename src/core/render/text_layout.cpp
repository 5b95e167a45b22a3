/*
 * Lays out a StyledText inside a box and edits its format runs. LayOutText makes a one-shot
 * Layouter whose Run first measures every character with the face that its run's format resolves
 * to. It then cuts the text into paragraphs at line breaks and each paragraph into lines, stacking
 * the lines down from the top gutter and emitting glyphs, underlines and caret edges as it goes.
 * Measure has to come first, since wrapping and line building read only measured_. Apply, Append
 * and Replace keep the runs in step with the text, and the scroll functions read the finished
 * lines.
 */
#include "core/render/text_layout.h"

#include <algorithm>
#include <cmath>

namespace vantrel::render {
namespace {

constexpr double kTwipsPerPixel = 20;

bool IsLineBreak(char16_t c) {
  return c == u'\r' || c == u'\n';
}
bool IsSpace(char16_t c) {
  return c == u' ' || c == u'\t';
}

// One character measured: what draws it and how far it moves the pen.
struct Measured {
  // Null and zero when no face resolves or the character lies past the last run, so such a
  // character draws nothing and takes no room.
  const Glyph* glyph = nullptr;
  double advance = 0;  // twips
  double scale = 0;    // em units to twips
  double ascent = 0, descent = 0;
};

class Layouter {
 public:
  Layouter(const StyledText& text, const LayoutBox& box, const FontResolver& fonts)
      : text_(text), box_(box), fonts_(fonts) {}

  // Runs once: the layout is moved out at the end.
  TextLayout Run() {
    Measure();
    size_t start = 0;
    const std::u16string& s = text_.text;
    while (true) {
      size_t end = start;
      while (end < s.size() && !IsLineBreak(s[end])) ++end;
      Paragraph(start, end);
      if (end >= s.size()) break;
      // "\r\n" counts as one break: for "a\r\nb" the first paragraph ends at 1 and the next starts
      // at 3. A break at the very end leaves start at the text's size, so the loop lays out one
      // more, empty, paragraph; empty text likewise gives one empty line.
      start = end + (s[end] == u'\r' && end + 1 < s.size() && s[end + 1] == u'\n' ? 2 : 1);
    }
    // Widths are measured from the gutter, so a line starting at the left gutter with width 1500
    // gives 1500.
    for (const LaidLine& line : layout_.lines)
      layout_.textWidth = std::max(layout_.textWidth, line.left - kGutter + line.width);
    if (!layout_.lines.empty()) {
      const LaidLine& last = layout_.lines.back();
      // The first line's top is kGutter, which is taken off again; the last line's leading is not
      // counted.
      layout_.textHeight = last.top + last.ascent + last.descent - kGutter;
    }
    return std::move(layout_);
  }

 private:
  void Measure() {
    // Indexed like the text; the runs are walked in order, with index carried over from one run to
    // the next.
    measured_.resize(text_.text.size());
    size_t index = 0;
    for (const FormatRun& run : text_.runs) {
      std::shared_ptr<FontFace> face = fonts_(run.format);
      // Held so that the Glyph pointers stored below stay valid for the whole layout.
      if (face) faces_.push_back(face);
      // A 12-pixel size gives 240 twips per em, divided by kEmUnits to scale glyph units.
      double scale = run.format.size * kTwipsPerPixel / kEmUnits;
      for (; index < run.end && index < text_.text.size(); ++index) {
        Measured& m = measured_[index];
        m.scale = scale;
        if (!face) continue;
        m.ascent = face->Ascent() * scale;
        m.descent = face->Descent() * scale;
        // Only the drawn glyph changes: the text keeps its tabs and characters, so wrapping and
        // justification still see spaces, and password text keeps its line breaks.
        char16_t c = box_.password && !IsLineBreak(text_.text[index]) ? u'*' : text_.text[index];
        if (c == u'\t') c = u' ';
        m.glyph = face->GlyphFor(c);
        if (m.glyph) m.advance = m.glyph->advance * scale;
      }
    }
  }

  // The characters from..to without a line break, broken into lines.
  void Paragraph(size_t from, size_t to) {
    // The format at the paragraph's first character sets margins, indents, alignment and leading
    // for all of its lines.
    const CharFormat& format = text_.FormatAt(from);
    // A leftMargin of 5 and a blockIndent of 0 give 40 + 100 = 140 twips.
    double left = kGutter + (format.leftMargin + format.blockIndent) * kTwipsPerPixel;
    double right = box_.width - kGutter - format.rightMargin * kTwipsPerPixel;
    bool first = true;
    size_t start = from;
    // A do loop, so an empty paragraph still yields one line; each WrapEnd result lies past start,
    // so the loop always advances.
    do {
      double indent = first ? format.indent * kTwipsPerPixel : 0;
      double available = right - left - indent;
      size_t end = box_.wordWrap ? WrapEnd(start, to, available) : to;
      // Spaces where a line wraps end it without taking room.
      size_t shown = end;
      while (shown > start && end < to && IsSpace(text_.text[shown - 1])) --shown;
      // The next line starts at end, so trimmed spaces belong to no line; only the paragraph's
      // last line (end >= to) keeps trailing spaces and escapes justification.
      Line(start, shown, left + indent, available, format, end >= to);
      start = end;
      first = false;
    } while (start < to);
  }

  // The end of a line that starts at `start`: after the last space that lets it fit, or the
  // last character that fits when no space does.
  size_t WrapEnd(size_t start, size_t to, double available) const {
    // Spaces add width but never trigger the check, so a space may hang past the edge. With
    // available 1000 and 400-twip advances, "ab cd" reaches 1200 at the space and 1600 at "c", so
    // the line ends at 3.
    double width = 0;
    size_t lastBreak = 0;
    for (size_t i = start; i < to; ++i) {
      if (IsSpace(text_.text[i])) {
        lastBreak = i + 1;
        width += measured_[i].advance;
        continue;
      }
      width += measured_[i].advance;
      // The i > start test keeps at least one character on each line, even one wider than the box.
      if (width > available && i > start) {
        if (lastBreak > start) return lastBreak;
        return i;
      }
    }
    return to;
  }

  void Line(size_t begin, size_t end, double left, double available, const CharFormat& format,
            bool lastOfParagraph) {
    LaidLine line;
    line.begin = begin;
    line.end = end;
    line.leading = format.leading * kTwipsPerPixel;
    int spaces = 0;
    for (size_t i = begin; i < end; ++i) {
      line.width += measured_[i].advance;
      line.ascent = std::max(line.ascent, measured_[i].ascent);
      line.descent = std::max(line.descent, measured_[i].descent);
      if (IsSpace(text_.text[i])) ++spaces;
    }
    // A line with no characters would otherwise have zero ascent and descent.
    if (begin == end) EmptyLineMetrics(begin, line);
    // Clamped so that an overflowing line is never shifted left. With available 2000 and width
    // 1500, Right adds 500, Center adds 250, and Justify with two spaces spreads 250 after each
    // space.
    double extra = std::max(0.0, available - line.width);
    double spaceStretch = 0;
    switch (format.align) {
      case TextAlign::Left:
        break;
      case TextAlign::Right:
        left += extra;
        break;
      case TextAlign::Center:
        left += extra / 2;
        break;
      case TextAlign::Justify:
        if (!lastOfParagraph && spaces > 0) spaceStretch = extra / spaces;
        break;
    }
    line.left = left;
    // Lines of all paragraphs stack: each starts at the previous line's top plus that line's
    // ascent, descent and leading.
    line.top =
        layout_.lines.empty() ? kGutter : layout_.lines.back().top + layout_.lines.back().Height();
    // Device text stands on whole pixels.
    double baseline = std::round((line.top + line.ascent) / kTwipsPerPixel) * kTwipsPerPixel;
    double x = left;
    line.edges.reserve(end - begin + 1);
    for (size_t i = begin; i < end; ++i) {
      const Measured& m = measured_[i];
      const CharFormat& charFormat = text_.FormatAt(i);
      line.edges.push_back(x);
      // Characters without an outline, such as a space, still advance the pen.
      if (m.glyph && m.glyph->outline)
        layout_.glyphs.push_back({m.glyph->outline, x, baseline, m.scale, charFormat.color, i});
      // One segment per character, a pixel below the baseline, with a thickness of at least one
      // pixel.
      if (charFormat.underline)
        layout_.underlines.push_back({x, x + m.advance, baseline + kTwipsPerPixel,
                                      std::max(kTwipsPerPixel, charFormat.size), charFormat.color});
      x += m.advance;
      // The stretch comes after the space's own edge, so the caret after a space stands past the
      // added room.
      if (IsSpace(text_.text[i])) x += spaceStretch;
    }
    line.edges.push_back(x);
    if (spaceStretch > 0) line.width = available;
    layout_.lines.push_back(line);
  }

  // An empty line is as high as its format's font.
  void EmptyLineMetrics(size_t at, LaidLine& line) {
    const CharFormat& format = text_.FormatAt(at);
    std::shared_ptr<FontFace> face = fonts_(format);
    // With no face the line keeps zero ascent and descent and is only as tall as its leading.
    if (!face) return;
    double scale = format.size * kTwipsPerPixel / kEmUnits;
    line.ascent = face->Ascent() * scale;
    line.descent = face->Descent() * scale;
  }

  const StyledText& text_;
  const LayoutBox& box_;
  const FontResolver& fonts_;
  std::vector<Measured> measured_;
  std::vector<std::shared_ptr<FontFace>> faces_;  // keeps the glyphs measured_ points to
  TextLayout layout_;
};

}  // namespace

// A linear search: an index past every run gets the last run's format, and a text without runs
// gets a default CharFormat.
const CharFormat& StyledText::FormatAt(size_t index) const {
  static const CharFormat kPlain;
  if (runs.empty()) return kPlain;
  for (const FormatRun& run : runs)
    if (index < run.end) return run.format;
  return runs.back().format;
}

void StyledText::Apply(size_t from, size_t to, const std::function<void(CharFormat&)>& change) {
  to = std::min(to, text.size());
  if (from >= to) return;
  std::vector<FormatRun> result;
  size_t start = 0;
  for (const FormatRun& run : runs) {
    size_t end = std::min(run.end, text.size());
    // The run's parts before, inside and after the range.
    size_t cuts[] = {start, std::clamp(from, start, end), std::clamp(to, start, end), end};
    for (int part = 0; part < 3; ++part) {
      if (cuts[part] >= cuts[part + 1]) continue;
      FormatRun piece{cuts[part + 1], run.format};
      if (part == 1) change(piece.format);
      if (!result.empty() && result.back().format == piece.format)
        result.back().end = piece.end;
      else
        result.push_back(std::move(piece));
    }
    start = end;
  }
  runs = std::move(result);
}

void StyledText::Append(std::u16string_view more, const CharFormat& format) {
  // Skipped so that no run of zero length is made.
  if (more.empty()) return;
  text.append(more);
  if (!runs.empty() && runs.back().format == format)
    runs.back().end = text.size();
  else
    runs.push_back({text.size(), format});
}

void StyledText::Replace(size_t from, size_t to, std::u16string_view with,
                         const CharFormat& format) {
  to = std::min(to, text.size());
  from = std::min(from, to);
  std::vector<FormatRun> result;
  auto add = [&](size_t end, const CharFormat& piece) {
    // A second run ending at the same place is dropped, which is how runs lying wholly inside
    // from..to vanish.
    if (!result.empty() && result.back().end == end) return;
    if (!result.empty() && result.back().format == piece)
      result.back().end = end;
    else
      result.push_back({end, piece});
  };
  auto insert = [&] {
    if (!with.empty()) add(from + with.size(), format);
  };
  size_t start = 0;
  bool inserted = false;
  // Unsigned arithmetic: a shift that shortens the text wraps and comes back in the sum.
  const size_t shift = with.size() - (to - from);
  for (const FormatRun& run : runs) {
    size_t end = std::min(run.end, text.size());
    if (start < from) add(std::min(end, from), run.format);
    if (end > to) {
      // The new text goes between the runs' parts before from and the first part after to: runs
      // [10 A] with Replace(2, 5, "xy", B) become [2 A], [4 B], [9 A].
      if (!inserted) insert();
      inserted = true;
      add(end + shift, run.format);
    }
    start = end;
  }
  // When no run reaches past to, the new text closes the runs.
  if (!inserted) insert();
  // The text changes last, since the loop above clips against its old size.
  text.replace(from, to - from, with);
  runs = std::move(result);
}

TextLayout LayOutText(const StyledText& text, const LayoutBox& box, const FontResolver& fonts) {
  return Layouter(text, box, fonts).Run();
}

// How many whole lines fit in the box from the line `first` on; at least one.
static int LinesShown(const TextLayout& layout, double boxHeight, size_t first) {
  // The room inside the gutters at the top and bottom.
  double room = boxHeight - 2 * kGutter;
  double used = 0;
  int count = 0;
  for (size_t i = first; i < layout.lines.size(); ++i) {
    used += layout.lines[i].ascent + layout.lines[i].descent;
    // A line's leading is added only after the line fits, so the last line shown needs no room for
    // it; the first line always counts, even when it is taller than the box.
    if (used > room && count > 0) break;
    used += layout.lines[i].leading;
    ++count;
  }
  return std::max(count, 1);
}

// The result is 1-based. If 2, 2 and 3 lines fit from indexes 0, 1 and 2 of a 5-line layout, the
// loop stops at first = 2 and returns 3; an empty layout gives 1.
int MaxScroll(const TextLayout& layout, double boxHeight) {
  int lines = static_cast<int>(layout.lines.size());
  // The first line from which the rest all fit.
  for (int first = 0; first < lines; ++first)
    if (first + LinesShown(layout, boxHeight, static_cast<size_t>(first)) >= lines)
      return first + 1;
  return 1;
}

int BottomScroll(const TextLayout& layout, double boxHeight, int scroll) {
  // Scroll is 1-based and is taken as 1 when below it; with scroll 3 and two lines fitting, the
  // last line shown is 4, capped at the line count.
  size_t first = static_cast<size_t>(std::max(scroll, 1) - 1);
  int lines = static_cast<int>(layout.lines.size());
  return std::min(static_cast<int>(first) + LinesShown(layout, boxHeight, first),
                  std::max(lines, 1));
}

double MaxHScroll(const TextLayout& layout, double boxWidth) {
  // The overflow in twips is rounded up to whole pixels: a textWidth of 2100 in a 2000-twip box
  // leaves 1920 inside the gutters, which is 180 twips over, or 9 pixels.
  double overflow = layout.textWidth - (boxWidth - 2 * kGutter);
  return std::max(0.0, std::ceil(overflow / kTwipsPerPixel));
}

}  // namespace vantrel::render
