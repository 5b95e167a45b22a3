/*
 * Builds what a text field draws, in its own twip space: a box shape for background and border, a
 * filled rectangle the text is cut to, and static text holding the selection bars, glyphs, caret
 * and underlines of the lines in view. DrawField lays the field out with FieldLayout and calls the
 * three builders. FieldPictures caches pictures by field address and redraws one when that address
 * now holds another field or the field's version changed. EndFrame drops the entries not asked for
 * since the previous EndFrame.
 */
#include "core/stage_view/field_picture.h"

#include <algorithm>
#include <cmath>

#include "core/player/text_editing.h"

namespace vantrel::render {
namespace {

// Twenty twips make a pixel, so kHalfPixel puts a line on the centre of a pixel.
constexpr double kTwipsPerPixel = 20;
constexpr double kHalfPixel = 10;
constexpr double kBreakWidth = 80;  // twips
constexpr Argb kSelectionColor = 0xFF000000;
constexpr Argb kSelectedTextColor = 0xFFFFFFFF;

// A closed rectangle traced from the top-left corner through four straight segments. A style
// number of 0 means none, and 1 picks the group's first style as it is used here.
Path RectanglePath(const Rect& r, int fill, int line) {
  Path path;
  path.fill0 = fill;
  path.line = line;
  path.start = {r.xMin, r.yMin};
  for (Point p :
       {Point{r.xMax, r.yMin}, Point{r.xMax, r.yMax}, Point{r.xMin, r.yMax}, Point{r.xMin, r.yMin}})
    path.segments.push_back({p, {}, false});
  return path;
}

std::shared_ptr<const Shape> BoxShape(const player::TextFieldState& field) {
  if (!field.background && !field.border) return nullptr;
  auto shape = std::make_shared<Shape>();
  shape->bounds = field.bounds;
  // The bounds grow by a pixel right and down, so the border drawn past the right and bottom edges
  // stays inside them.
  shape->bounds.xMax += kTwipsPerPixel;
  shape->bounds.yMax += kTwipsPerPixel;
  StyleGroup& group = shape->groups.emplace_back();
  int fill = 0, line = 0;
  if (field.background) {
    FillStyle background;
    background.color = 0xFF000000u | field.backgroundColor;
    group.fills.push_back(background);
    fill = 1;
  }
  if (field.border) {
    LineStyle border;
    border.width = 0;  // a hairline at any scale
    border.color = 0xFF000000u | field.borderColor;
    border.startCap = border.endCap = Cap::Square;
    border.join = Join::Miter;
    group.lines.push_back(border);
    line = 1;
  }
  // The fill path has no line; the border is a separate path so that it can be shifted by half a
  // pixel.
  group.paths.push_back(RectanglePath(field.bounds, fill, 0));
  // The border covers the pixels just inside the left and top edges and just outside the right
  // and bottom ones.
  Rect border = field.bounds;
  // Example: for bounds 0..2000 twips the hairline runs at 10 and 2010, the centres of pixel 0 and
  // pixel 100, the pixel just outside the right edge.
  border.xMin += kHalfPixel;
  border.yMin += kHalfPixel;
  border.xMax += kHalfPixel;
  border.yMax += kHalfPixel;
  if (line) group.paths.push_back(RectanglePath(border, 0, line));
  return shape;
}

std::shared_ptr<const Shape> AreaShape(const Rect& bounds) {
  auto shape = std::make_shared<Shape>();
  shape->bounds = bounds;
  StyleGroup& group = shape->groups.emplace_back();
  group.fills.emplace_back();
  group.paths.push_back(RectanglePath(bounds, 1, 0));
  return shape;
}

// An em square, for underlines scaled to their place.
std::shared_ptr<const Shape> UnitSquare() {
  // The square is kEmUnits on a side, so a matrix scaling by w / kEmUnits and h / kEmUnits makes
  // it a w by h rectangle.
  return AreaShape({0, 0, kEmUnits, kEmUnits, true});
}

std::shared_ptr<const StaticText> FieldText(const player::TextFieldState& field,
                                            const TextLayout& layout) {
  auto text = std::make_shared<StaticText>();
  text->bounds = field.bounds;
  // Without lines the text has no glyphs.
  if (layout.lines.empty()) return text;
  size_t first = static_cast<size_t>(
      std::clamp<int>(field.scroll, 1, static_cast<int>(layout.lines.size())) - 1);
  double dy = layout.lines[first].top - layout.lines[0].top;
  // hscroll counts pixels, so it is turned into twips.
  double dx = field.hscroll * kTwipsPerPixel;
  double x0 = field.bounds.xMin - dx, y0 = field.bounds.yMin - dy;
  double top = field.bounds.yMin, bottom = field.bounds.yMax;
  // Glyphs of lines outside the box are left out; partly shown lines are cut by the area.
  auto shown = [&](double baseline, double height) {
    double y = y0 + baseline;
    // A glyph counts as shown when the band from baseline minus height to baseline plus height
    // overlaps the box vertically.
    return y + height > top && y - height < bottom;
  };
  std::shared_ptr<const Shape> square;
  // A rectangle of the field's own space drawn with the unit square, like underlines.
  auto bar = [&](double x, double top, double width, double height, Argb color) {
    if (!square) square = UnitSquare();
    // Scales the unit square to width by height and places it at (x, top), shifted by the scroll
    // origin.
    Matrix place{width / kEmUnits, height / kEmUnits, 0, 0, x0 + x, y0 + top};
    text->glyphs.push_back({square, place, color});
  };
  size_t selectionBegin = 0, selectionEnd = 0;
  // Unless the field is focused and selectable, begin and end both stay 0, so nothing is selected.
  if (field.focused && field.selectable) {
    selectionBegin = std::min(field.caret, field.anchor);
    selectionEnd = std::max(field.caret, field.anchor);
  }
  // The selection in black behind the text, which shows white over it.
  for (const LaidLine& line : layout.lines) {
    // The loop stops on an empty selection or at the first line that has no edge positions.
    if (selectionBegin >= selectionEnd || line.edges.empty()) break;
    // The selection is cut to this line. Example: a line spanning 10..20 with selection 15..30
    // gives from 15 and to 20. The break is selected too, so the bar runs from edges[5] to
    // edges[10] plus 80 twips.
    size_t from = std::max(selectionBegin, line.begin), to = std::min(selectionEnd, line.end);
    // A selected line break shows as a little room after the line's end.
    bool breakSelected = selectionEnd > line.end && selectionBegin <= line.end;
    if (from > to || (from == to && !breakSelected)) continue;
    // Edge offsets are clamped to the last edge the line has.
    double left = line.edges[std::min(from - line.begin, line.edges.size() - 1)];
    double right = line.edges[std::min(to - line.begin, line.edges.size() - 1)];
    if (breakSelected) right += kBreakWidth;
    bar(left, line.top, right - left, line.ascent + line.descent, kSelectionColor);
  }
  auto selected = [&](size_t index) { return index >= selectionBegin && index < selectionEnd; };
  for (const LaidGlyph& glyph : layout.glyphs) {
    // A glyph is taken as kEmUnits times its scale tall when testing whether it is in view.
    if (!shown(glyph.baseline, kEmUnits * glyph.scale)) continue;
    Matrix place{glyph.scale, glyph.scale, 0, 0, x0 + glyph.x, y0 + glyph.baseline};
    text->glyphs.push_back(
        {glyph.outline, place, selected(glyph.index) ? kSelectedTextColor : glyph.color});
  }
  // The caret shows only in a focused input field whose caret is on and that has no selection.
  if (field.focused && field.input && field.caretShown && field.caret == field.anchor) {
    player::CaretPlace caret = player::PlaceOfIndex(layout, field.caret);
    const LaidLine& line = layout.lines[caret.line];
    // The caret is at least one pixel tall even on an empty line.
    double height = std::max(line.ascent + line.descent, kTwipsPerPixel);
    // The caret x is snapped to a whole pixel. It takes the colour of the character before it, or
    // of the first character at index 0.
    bar(std::round(caret.x / kTwipsPerPixel) * kTwipsPerPixel, line.top, kTwipsPerPixel, height,
        field.content.FormatAt(field.caret > 0 ? field.caret - 1 : 0).color);
  }
  // Underlines are stretched unit squares, sharing the one square with the bars.
  for (const Underline& line : layout.underlines) {
    if (!shown(line.y, line.thickness)) continue;
    if (!square) square = UnitSquare();
    Matrix place{
        (line.x1 - line.x0) / kEmUnits, line.thickness / kEmUnits, 0, 0, x0 + line.x0, y0 + line.y};
    text->glyphs.push_back({square, place, line.color});
  }
  return text;
}

}  // namespace

FieldPicture DrawField(const player::TextFieldState& field, DeviceFonts* fonts) {
  FieldPicture picture;
  picture.box = BoxShape(field);
  picture.area = AreaShape(field.bounds);
  picture.text = FieldText(field, *player::FieldLayout(field, fonts));
  return picture;
}

const FieldPicture& FieldPictures::Of(const std::shared_ptr<player::TextFieldState>& field,
                                      DeviceFonts* fonts) {
  // operator[] creates an empty entry for an unseen address, whose weak pointer locks to null and
  // forces a draw. A freed field whose address is reused also fails the lock comparison.
  Entry& entry = entries_[field.get()];
  if (entry.field.lock() != field || entry.version != field->version) {
    entry.field = field;
    entry.version = field->version;
    entry.picture = DrawField(*field, fonts);
  }
  // Marks the entry as drawn for EndFrame.
  entry.used = true;
  return entry.picture;
}

void FieldPictures::EndFrame() {
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (!it->second.used) {
      // erase returns the next iterator, so the loop does not advance again.
      it = entries_.erase(it);
      continue;
    }
    it->second.used = false;
    ++it;
  }
}

}  // namespace vantrel::render
