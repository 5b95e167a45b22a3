#pragma once
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/render/font_face.h"

namespace vantrel::render {

enum class TextAlign : uint8_t { Left, Right, Center, Justify };

// A text field's character format, every part known. Lengths in pixels.
struct CharFormat {
  std::string font = "Times New Roman";
  double size = 12;
  Argb color = 0xFF000000;
  bool bold = false, italic = false, underline = false;
  std::string url, target;
  TextAlign align = TextAlign::Left;
  double leftMargin = 0, rightMargin = 0, indent = 0, blockIndent = 0, leading = 0;
  bool bullet = false;
  bool operator==(const CharFormat&) const = default;
};

// Formats over the text: run i covers the characters up to end (exclusive), after run i - 1.
struct FormatRun {
  size_t end = 0;
  CharFormat format;
};

struct StyledText {
  std::u16string text;
  std::vector<FormatRun> runs;  // the last one reaches the end of the text
  const CharFormat& FormatAt(size_t index) const;
  // Sets the format of the characters from..to, splitting runs as needed.
  void Apply(size_t from, size_t to, const std::function<void(CharFormat&)>& change);
  // Appends text in a format.
  void Append(std::u16string_view more, const CharFormat& format);
  // Puts text in a format in the place of the characters from..to.
  void Replace(size_t from, size_t to, std::u16string_view with, const CharFormat& format);
};

// The field's box and the rules that break its lines. Lengths in twips.
struct LayoutBox {
  double width = 2000, height = 2000;
  bool wordWrap = false;
  bool password = false;
};

struct LaidGlyph {
  std::shared_ptr<const Shape> outline;
  double x = 0, baseline = 0;  // twips from the field's top left
  double scale = 1;            // em units to twips
  Argb color = 0xFF000000;
  size_t index = 0;  // the character it draws
};

struct LaidLine {
  size_t begin = 0, end = 0;   // characters, the line break excluded
  double left = 0, width = 0;  // twips
  double top = 0, ascent = 0, descent = 0, leading = 0;
  // Where a caret stands before each character of the line and after its last: end - begin + 1
  // positions, twips from the field's left.
  std::vector<double> edges;
  double Height() const { return ascent + descent + leading; }
};

struct Underline {
  double x0 = 0, x1 = 0, y = 0, thickness = 20;
  Argb color = 0xFF000000;
};

struct TextLayout {
  std::vector<LaidLine> lines;
  std::vector<LaidGlyph> glyphs;
  std::vector<Underline> underlines;
  double textWidth = 0, textHeight = 0;  // twips, without the gutter
};

// The fonts of a format: device or embedded. Null when nothing can draw the format.
using FontResolver = std::function<std::shared_ptr<FontFace>(const CharFormat&)>;

// Where text starts inside the field's border.
constexpr double kGutter = 40;  // twips

// Breaks the text into lines at line breaks ("\r", "\n", "\r\n") and, with word wrap, between
// words (a word wider than the field is broken between characters) and places every glyph.
TextLayout LayOutText(const StyledText& text, const LayoutBox& box, const FontResolver& fonts);

// Scroll limits of a laid-out field whose height is given in twips: the first line shown at the
// most (maxscroll, from 1), and the widest shift of a line in pixels (maxhscroll).
int MaxScroll(const TextLayout& layout, double boxHeight);
int BottomScroll(const TextLayout& layout, double boxHeight, int scroll);
double MaxHScroll(const TextLayout& layout, double boxWidth);

}  // namespace vantrel::render
