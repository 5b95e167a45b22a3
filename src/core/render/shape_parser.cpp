/*
 * Decodes shape, glyph and morph-shape definition bodies into Shape values, and blends a morph at
 * a given ratio. ParseShape reads the bounds and the first style arrays, then hands the bit-packed
 * shape records to RecordReader. RecordReader splits the records into Paths and opens a new
 * StyleGroup whenever a record brings new style arrays. ParseGlyph and the morph parser reuse the
 * same record reader without style arrays, supplying their styles up front. Morphs keep start and
 * end shapes side by side, and MorphAt pairs their styles by index and their edges in reading
 * order, interpolating coordinates, colours, matrices and widths.
 */
#include "core/render/shape_parser.h"

#include <algorithm>

#include "core/swf/swf_reader.h"

namespace vantrel::render {
namespace {

using player::ReadMatrix;
using player::ReadRect;
using player::SwfReader;

// Packs three bytes into opaque ARGB; bytes 12 34 56 give 0xFF123456.
Argb ReadRgb(SwfReader& reader) {
  uint32_t r = reader.U8(), g = reader.U8(), b = reader.U8();
  return 0xFF000000u | (r << 16) | (g << 8) | b;
}

// The alpha byte comes last in the stream but goes into the top byte, so bytes 11 22 33 80 become
// 0x80112233.
Argb ReadRgba(SwfReader& reader) {
  uint32_t r = reader.U8(), g = reader.U8(), b = reader.U8(), a = reader.U8();
  return (a << 24) | (r << 16) | (g << 8) | b;
}

Argb ReadColor(SwfReader& reader, bool alpha) {
  return alpha ? ReadRgba(reader) : ReadRgb(reader);
}

// What differs between the tags' records.
struct Dialect {
  int version = 1;  // DefineShape N; morphs read as 3 (colours with alpha)
  // Version 3 and later store colours with an alpha byte; earlier ones are read as opaque.
  bool HasAlpha() const { return version >= 3; }
  // From version 2, a count byte of 0xFF is followed by a 16-bit count.
  bool ExtendedCounts() const { return version >= 2; }
};

// Reads the byte-aligned header shared by plain and morph gradients: 2 bits of spread, 2 of
// interpolation, 4 of stop count, so at most 15 stops. Spread values other than 1 and 2, including
// 3, fall back to Pad, and interpolation values other than 1 mean plain RGB.
void ReadGradientHeader(SwfReader& reader, Gradient& gradient, int& count) {
  reader.AlignByte();
  uint32_t spread = reader.UBits(2);
  uint32_t interpolation = reader.UBits(2);
  count = static_cast<int>(reader.UBits(4));
  gradient.spread = spread == 1 ? Spread::Reflect : spread == 2 ? Spread::Repeat : Spread::Pad;
  gradient.linearRgb = interpolation == 1;
}

// Stops are appended in stream order without sorting or checking ratios. A focal gradient then has
// a signed 8.8 fixed-point focal point, so 128 gives 0.5; the result is clamped to -1..1, so -512
// becomes -1.
Gradient ReadGradient(SwfReader& reader, bool alpha, bool focal) {
  Gradient gradient;
  int count = 0;
  ReadGradientHeader(reader, gradient, count);
  for (int i = 0; i < count; ++i) {
    GradientStop stop;
    stop.ratio = reader.U8();
    stop.color = ReadColor(reader, alpha);
    gradient.stops.push_back(stop);
  }
  if (focal) gradient.focal = std::clamp(reader.S16() / 256.0, -1.0, 1.0);
  return gradient;
}

// Of the four bitmap codes, 0x40 and 0x42 repeat and 0x40 and 0x41 smooth, so 0x43 is neither
// repeated nor smoothed.
void SetBitmapKind(FillStyle& fill, int type) {
  fill.kind = FillKind::Bitmap;
  fill.repeat = type == 0x40 || type == 0x42;
  fill.smooth = type == 0x40 || type == 0x41;
}

// The first byte picks the fill kind. A solid fill carries only a colour, a gradient carries a
// matrix and a gradient, and a bitmap carries a character id and a matrix. Any other type byte
// throws, which ends the whole parse.
FillStyle ReadFillStyle(SwfReader& reader, Dialect dialect) {
  FillStyle fill;
  int type = reader.U8();
  switch (type) {
    case 0x00:
      fill.color = ReadColor(reader, dialect.HasAlpha());
      break;
    case 0x10:
    case 0x12:
    case 0x13:
      fill.kind = type == 0x10   ? FillKind::Linear
                  : type == 0x12 ? FillKind::Radial
                                 : FillKind::Focal;
      fill.matrix = ReadMatrix(reader);
      fill.gradient = ReadGradient(reader, dialect.HasAlpha(), type == 0x13);
      break;
    case 0x40:
    case 0x41:
    case 0x42:
    case 0x43:
      SetBitmapKind(fill, type);
      fill.bitmapId = reader.U16();
      fill.matrix = ReadMatrix(reader);
      break;
    default:
      throw player::SwfError{"unknown fill style type " + std::to_string(type)};
  }
  return fill;
}

// In version 1 a count byte of 0xFF simply means 255 styles.
int ReadCount(SwfReader& reader, Dialect dialect) {
  int count = reader.U8();
  if (count == 0xFF && dialect.ExtendedCounts()) count = reader.U16();
  return count;
}

Cap CapOf(uint32_t bits) {
  // Only 1 and 2 are named; 0 and 3 both give round caps.
  return bits == 1 ? Cap::None : bits == 2 ? Cap::Square : Cap::Round;
}

// LINESTYLE2's flags and miter limit, shared with the morph form.
void ReadLineFlags(SwfReader& reader, LineStyle& line) {
  // The two flag bytes are read in this fixed order: start cap, join, fill flag, no horizontal
  // scale, no vertical scale, pixel hinting, five unused bits, no close, end cap, which is 16 bits
  // in all.
  reader.AlignByte();
  line.startCap = CapOf(reader.UBits(2));
  uint32_t join = reader.UBits(2);
  line.hasFill = reader.UBits(1);
  line.noHScale = reader.UBits(1);
  line.noVScale = reader.UBits(1);
  reader.UBits(1);  // pixel hinting
  reader.UBits(5);
  line.noClose = reader.UBits(1);
  line.endCap = CapOf(reader.UBits(2));
  line.join = join == 1 ? Join::Bevel : join == 2 ? Join::Miter : Join::Round;
  // The miter limit is present only for miter joins, as 8.8 fixed point: 768 gives 3.0.
  if (line.join == Join::Miter) line.miterLimit = reader.U16() / 256.0;
}

// Versions 1 to 3 store only the width and a colour. Version 4 adds the flags, then either a fill
// style or an RGBA colour, whose alpha is read regardless of the version.
LineStyle ReadLineStyle(SwfReader& reader, Dialect dialect) {
  LineStyle line;
  line.width = reader.U16();
  if (dialect.version < 4) {
    line.color = ReadColor(reader, dialect.HasAlpha());
    return line;
  }
  ReadLineFlags(reader, line);
  if (line.hasFill)
    line.fill = ReadFillStyle(reader, dialect);
  else
    line.color = ReadRgba(reader);
  return line;
}

// Fills come before lines, and each count goes through ReadCount, so its width depends on the
// version. Styles are appended, and the record indexes count from 1 into these arrays.
void ReadStyles(SwfReader& reader, Dialect dialect, StyleGroup& group) {
  int fills = ReadCount(reader, dialect);
  for (int i = 0; i < fills; ++i) group.fills.push_back(ReadFillStyle(reader, dialect));
  int lines = ReadCount(reader, dialect);
  for (int i = 0; i < lines; ++i) group.lines.push_back(ReadLineStyle(reader, dialect));
}

using StyleReader = void (*)(SwfReader&, Dialect, StyleGroup&);

// Reads SHAPERECORDs into groups; a style index past the group's arrays counts as none.
class RecordReader {
 public:
  RecordReader(SwfReader& reader, Dialect dialect, Shape& shape)
      : reader_(reader), dialect_(dialect), shape_(shape) {}

  // Reads records until an end record, where the type bit and all five flags are 0. An edge record
  // appends to the open path. A style-change record first closes that path with Finish, then
  // updates the pen and styles and starts a new path at the pen. With a null readStyles, the
  // new-styles flag is not acted on.
  void Read(int fillBits, int lineBits, StyleReader readStyles) {
    // Makes sure shape_.groups.back() exists for Finish, for callers that added no group.
    if (shape_.groups.empty()) shape_.groups.emplace_back();
    Path path;
    while (true) {
      if (reader_.UBits(1)) {
        ReadEdge(path);
        continue;
      }
      uint32_t flags = reader_.UBits(5);
      if (flags == 0) break;
      // The current path is closed before its style fields change; an empty path, as before the
      // first move, is dropped inside Finish.
      Finish(path);
      path.segments.clear();
      // A move is absolute rather than relative to the pen, and its coordinate width is given in
      // the record itself.
      if (flags & 0x01) {
        int bits = static_cast<int>(reader_.UBits(5));
        pen_.x = reader_.SBits(bits);
        pen_.y = reader_.SBits(bits);
      }
      // Every new path starts at the pen, whether or not this record moved it.
      path.start = pen_;
      // Styles not named in this record carry over from the previous path.
      int fill0 = (flags & 0x02) ? static_cast<int>(reader_.UBits(fillBits)) : path.fill0;
      int fill1 = (flags & 0x04) ? static_cast<int>(reader_.UBits(fillBits)) : path.fill1;
      int line = (flags & 0x08) ? static_cast<int>(reader_.UBits(lineBits)) : path.line;
      // New style arrays: the indexes of this record already refer to them.
      if ((flags & 0x10) && readStyles) {
        shape_.groups.emplace_back();
        readStyles(reader_, dialect_, shape_.groups.back());
        // The new fill and line index widths follow the style arrays on a byte boundary and apply
        // to all later records.
        reader_.AlignByte();
        fillBits = static_cast<int>(reader_.UBits(4));
        lineBits = static_cast<int>(reader_.UBits(4));
        // Styles not named in the record reset to 0, because old indexes would point into the
        // previous group.
        fill0 = (flags & 0x02) ? fill0 : 0;
        fill1 = (flags & 0x04) ? fill1 : 0;
        line = (flags & 0x08) ? line : 0;
      }
      path.fill0 = fill0;
      path.fill1 = fill1;
      path.line = line;
    }
    Finish(path);
  }

 private:
  // Edge values are deltas with a width of the 4-bit field plus 2, so a field of 0 gives 2-bit
  // values. A straight edge is either general (both deltas), vertical or horizontal. A curve
  // stores the control as a delta from the pen and the anchor as a delta from the control. Either
  // way, the pen ends at the segment's end.
  void ReadEdge(Path& path) {
    bool straight = reader_.UBits(1);
    int bits = static_cast<int>(reader_.UBits(4)) + 2;
    Segment segment;
    if (straight) {
      double dx = 0, dy = 0;
      if (reader_.UBits(1)) {
        dx = reader_.SBits(bits);
        dy = reader_.SBits(bits);
      } else if (reader_.UBits(1)) {
        dy = reader_.SBits(bits);
      } else {
        dx = reader_.SBits(bits);
      }
      pen_ = {pen_.x + dx, pen_.y + dy};
    } else {
      double cx = pen_.x + reader_.SBits(bits);
      double cy = pen_.y + reader_.SBits(bits);
      segment.control = {cx, cy};
      segment.curve = true;
      pen_ = {cx + reader_.SBits(bits), cy + reader_.SBits(bits)};
    }
    segment.to = pen_;
    path.segments.push_back(segment);
  }

  // Copies the path into the current last group and replaces any style index outside 1..count with
  // 0. For example, fill0 of 3 with two fill styles becomes 0.
  void Finish(const Path& path) {
    if (path.segments.empty()) return;
    StyleGroup& group = shape_.groups.back();
    Path kept = path;
    auto valid = [](int index, size_t count) {
      return index > 0 && index <= int(count) ? index : 0;
    };
    kept.fill0 = valid(path.fill0, group.fills.size());
    kept.fill1 = valid(path.fill1, group.fills.size());
    kept.line = valid(path.line, group.lines.size());
    group.paths.push_back(std::move(kept));
  }

  SwfReader& reader_;
  Dialect dialect_;
  Shape& shape_;
  // Pen position, kept across records and groups, because edges are relative to it.
  Point pen_;
};

// Tag codes other than the three later forms, including DefineShape itself, read as version 1.
int ShapeVersion(int tagCode) {
  switch (tagCode) {
    case kTagDefineShape2:
      return 2;
    case kTagDefineShape3:
      return 3;
    case kTagDefineShape4:
      return 4;
    default:
      return 1;
  }
}

// The index widths sit byte-aligned, with the fill width in the high nibble and the line width in
// the low nibble.
void ReadBits(SwfReader& reader, int& fillBits, int& lineBits) {
  reader.AlignByte();
  fillBits = static_cast<int>(reader.UBits(4));
  lineBits = static_cast<int>(reader.UBits(4));
}

}  // namespace

// The first style arrays go into a group created here, so RecordReader does not add its own.
Shape ParseShape(int tagCode, std::span<const uint8_t> body) {
  SwfReader reader(body);
  Dialect dialect{ShapeVersion(tagCode)};
  Shape shape;
  shape.bounds = ReadRect(reader);
  // Version 4 adds edge bounds, read only to move past them, and a flag byte whose bit 0x04
  // selects the non-zero fill rule.
  if (dialect.version == 4) {
    ReadRect(reader);
    shape.nonZero = reader.U8() & 0x04;
  }
  shape.groups.emplace_back();
  ReadStyles(reader, dialect, shape.groups.back());
  int fillBits = 0, lineBits = 0;
  ReadBits(reader, fillBits, lineBits);
  RecordReader(reader, dialect, shape).Read(fillBits, lineBits, &ReadStyles);
  return shape;
}

// Glyph records carry no style arrays. A single default fill style is added so that fill index 1
// survives Finish, while any line index becomes 0 because the group has no line styles.
Shape ParseGlyph(std::span<const uint8_t> body) {
  SwfReader reader(body);
  Shape shape;
  shape.groups.emplace_back();
  shape.groups.back().fills.emplace_back();
  int fillBits = 0, lineBits = 0;
  ReadBits(reader, fillBits, lineBits);
  RecordReader(reader, Dialect{1}, shape).Read(fillBits, lineBits, nullptr);
  return shape;
}

namespace {

// Start and end styles of a morph, read together in one pass into two groups of equal size.
struct MorphStyles {
  StyleGroup start, end;
};

// Both ends share one header, so they take the same spread and interpolation. Each stop is read as
// a start stop followed by its end stop, always with alpha.
void ReadMorphGradient(SwfReader& reader, Gradient& start, Gradient& end) {
  int count = 0;
  ReadGradientHeader(reader, start, count);
  end.spread = start.spread;
  end.linearRgb = start.linearRgb;
  for (int i = 0; i < count; ++i) {
    GradientStop a, b;
    a.ratio = reader.U8();
    a.color = ReadRgba(reader);
    b.ratio = reader.U8();
    b.color = ReadRgba(reader);
    start.stops.push_back(a);
    end.stops.push_back(b);
  }
}

// Start and end values are interleaved: both colours, or both matrices followed by the shared
// gradient stops, or one bitmap id and two matrices. Kind and bitmap flags come from one type
// byte, so start and end fills always have the same kind.
void ReadMorphFill(SwfReader& reader, FillStyle& start, FillStyle& end) {
  int type = reader.U8();
  switch (type) {
    case 0x00:
      start.color = ReadRgba(reader);
      end.color = ReadRgba(reader);
      return;
    case 0x10:
    case 0x12:
    case 0x13:
      start.kind = type == 0x10   ? FillKind::Linear
                   : type == 0x12 ? FillKind::Radial
                                  : FillKind::Focal;
      end.kind = start.kind;
      start.matrix = ReadMatrix(reader);
      end.matrix = ReadMatrix(reader);
      ReadMorphGradient(reader, start.gradient, end.gradient);
      if (type == 0x13) {
        start.gradient.focal = std::clamp(reader.S16() / 256.0, -1.0, 1.0);
        end.gradient.focal = std::clamp(reader.S16() / 256.0, -1.0, 1.0);
      }
      return;
    case 0x40:
    case 0x41:
    case 0x42:
    case 0x43:
      SetBitmapKind(start, type);
      SetBitmapKind(end, type);
      start.bitmapId = end.bitmapId = reader.U16();
      start.matrix = ReadMatrix(reader);
      end.matrix = ReadMatrix(reader);
      return;
    default:
      throw player::SwfError{"unknown morph fill style type " + std::to_string(type)};
  }
}

// Both widths come first. In the second morph form the flags follow once and are copied to the end
// style, which keeps its own width. In the first form hasFill is not read and keeps the LineStyle
// default.
void ReadMorphLine(SwfReader& reader, bool second, LineStyle& start, LineStyle& end) {
  start.width = reader.U16();
  end.width = reader.U16();
  if (second) {
    ReadLineFlags(reader, start);
    double width = end.width;
    end = start;
    end.width = width;
  }
  if (start.hasFill) {
    ReadMorphFill(reader, start.fill, end.fill);
  } else {
    start.color = ReadRgba(reader);
    end.color = ReadRgba(reader);
  }
}

// Morph styles always have alpha and allow extended counts, so they are read as version 3.
MorphStyles ReadMorphStyles(SwfReader& reader, bool second) {
  MorphStyles styles;
  Dialect dialect{3};
  int fills = ReadCount(reader, dialect);
  for (int i = 0; i < fills; ++i) {
    ReadMorphFill(reader, styles.start.fills.emplace_back(), styles.end.fills.emplace_back());
  }
  int lines = ReadCount(reader, dialect);
  for (int i = 0; i < lines; ++i)
    ReadMorphLine(reader, second, styles.start.lines.emplace_back(),
                  styles.end.lines.emplace_back());
  return styles;
}

// Morph edges carry no style arrays, so the styles read up front become the single group that the
// records index into.
Shape ReadEdges(SwfReader& reader, StyleGroup styles) {
  Shape shape;
  shape.groups.push_back(std::move(styles));
  int fillBits = 0, lineBits = 0;
  ReadBits(reader, fillBits, lineBits);
  RecordReader(reader, Dialect{3}, shape).Read(fillBits, lineBits, nullptr);
  return shape;
}

}  // namespace

// The second form adds two edge-bound rectangles and a flag byte, which are skipped. The 32-bit
// offset counts from just after itself to the end shape's records, so endEdges is an absolute
// position in body. The end records are therefore found by this offset rather than by where the
// start records stopped.
MorphShape ParseMorphShape(int tagCode, std::span<const uint8_t> body) {
  SwfReader reader(body);
  bool second = tagCode == kTagDefineMorphShape2;
  MorphShape morph;
  Rect startBounds = ReadRect(reader);
  Rect endBounds = ReadRect(reader);
  if (second) {
    ReadRect(reader);
    ReadRect(reader);
    reader.U8();
  }
  uint32_t offset = reader.U32();
  size_t endEdges = reader.Pos() + offset;
  MorphStyles styles = ReadMorphStyles(reader, second);
  morph.start = ReadEdges(reader, std::move(styles.start));
  // Checked before subspan, which requires an offset no greater than the span's size.
  if (endEdges > body.size()) throw player::SwfError{"morph shape end edges outside the tag"};
  SwfReader endReader(body.subspan(endEdges));
  morph.end = ReadEdges(endReader, std::move(styles.end));
  // Bounds are set after ReadEdges, which returns shapes with default bounds.
  morph.start.bounds = startBounds;
  morph.end.bounds = endBounds;
  return morph;
}

namespace {

double Lerp(double a, double b, double t) {
  return a + (b - a) * t;
}

Point Lerp(Point a, Point b, double t) {
  return {Lerp(a.x, b.x, t), Lerp(a.y, b.y, t)};
}

// Each of the four bytes is blended separately and rounded to nearest. For example, 0x00 to 0xFF
// at t = 0.5 gives 127.5 + 0.5, which truncates to 128.
Argb Lerp(Argb a, Argb b, double t) {
  Argb out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    double channel = Lerp(double((a >> shift) & 0xFF), double((b >> shift) & 0xFF), t);
    out |= static_cast<Argb>(std::clamp(channel + 0.5, 0.0, 255.0)) << shift;
  }
  return out;
}

Matrix Lerp(const Matrix& a, const Matrix& b, double t) {
  return {Lerp(a.scaleX, b.scaleX, t),         Lerp(a.scaleY, b.scaleY, t),
          Lerp(a.rotate0, b.rotate0, t),       Lerp(a.rotate1, b.rotate1, t),
          Lerp(a.translateX, b.translateX, t), Lerp(a.translateY, b.translateY, t)};
}

// Starts from a, so kind, bitmap id and spread come from the start style. Only stops present on
// both sides survive, and their ratios are rounded to the nearest integer.
FillStyle Lerp(const FillStyle& a, const FillStyle& b, double t) {
  FillStyle out = a;
  out.color = Lerp(a.color, b.color, t);
  out.matrix = Lerp(a.matrix, b.matrix, t);
  out.gradient.focal = Lerp(a.gradient.focal, b.gradient.focal, t);
  size_t stops = std::min(a.gradient.stops.size(), b.gradient.stops.size());
  out.gradient.stops.resize(stops);
  for (size_t i = 0; i < stops; ++i) {
    const GradientStop& from = a.gradient.stops[i];
    const GradientStop& to = b.gradient.stops[i];
    out.gradient.stops[i].ratio =
        static_cast<int>(Lerp(double(from.ratio), double(to.ratio), t) + 0.5);
    out.gradient.stops[i].color = Lerp(from.color, to.color, t);
  }
  return out;
}

// The fill is blended too, so lines with fill styles follow both ends.
LineStyle Lerp(const LineStyle& a, const LineStyle& b, double t) {
  LineStyle out = a;
  out.width = Lerp(a.width, b.width, t);
  out.color = Lerp(a.color, b.color, t);
  out.fill = Lerp(a.fill, b.fill, t);
  return out;
}

// An edge of the end shape with the point it starts from.
struct EndEdge {
  Point from;
  Segment segment;
};

// Flattens every edge of the end shape in reading order, each with its start point, so MorphAt can
// pair edges by position in the sequence however the paths are split.
std::vector<EndEdge> EndEdges(const Shape& end) {
  std::vector<EndEdge> edges;
  for (const StyleGroup& group : end.groups)
    for (const Path& path : group.paths) {
      Point from = path.start;
      for (const Segment& segment : path.segments) {
        edges.push_back({from, segment});
        from = segment.to;
      }
    }
  return edges;
}

// A straight edge as the curve it equals, so it can blend with a curved one.
Point ControlOf(Point from, const Segment& segment) {
  // The midpoint gives a quadratic on the same line; from (0,0) to (10,4), the control is (5,2).
  if (segment.curve) return segment.control;
  return {(from.x + segment.to.x) / 2, (from.y + segment.to.y) / 2};
}

}  // namespace

// t is ratio over 65535, clamped, so 32768 gives about 0.5 and negative ratios give the start
// shape. Only the first group of each end is blended, and styles pair by index up to the shorter
// list.
Shape MorphAt(const MorphShape& morph, int ratio) {
  double t = std::clamp(ratio / 65535.0, 0.0, 1.0);
  Shape shape;
  shape.bounds.valid = true;
  shape.bounds.xMin = Lerp(morph.start.bounds.xMin, morph.end.bounds.xMin, t);
  shape.bounds.yMin = Lerp(morph.start.bounds.yMin, morph.end.bounds.yMin, t);
  shape.bounds.xMax = Lerp(morph.start.bounds.xMax, morph.end.bounds.xMax, t);
  shape.bounds.yMax = Lerp(morph.start.bounds.yMax, morph.end.bounds.yMax, t);
  // Without groups on both sides, only the blended bounds are returned.
  if (morph.start.groups.empty() || morph.end.groups.empty()) return shape;
  const StyleGroup& startGroup = morph.start.groups.front();
  const StyleGroup& endGroup = morph.end.groups.front();
  StyleGroup group;
  for (size_t i = 0; i < startGroup.fills.size() && i < endGroup.fills.size(); ++i)
    group.fills.push_back(Lerp(startGroup.fills[i], endGroup.fills[i], t));
  for (size_t i = 0; i < startGroup.lines.size() && i < endGroup.lines.size(); ++i)
    group.lines.push_back(Lerp(startGroup.lines[i], endGroup.lines[i], t));
  // End edges are consumed in order across all start paths, so the i-th start edge pairs with the
  // i-th end edge overall. Path boundaries in the end shape matter only through each edge's start
  // point.
  std::vector<EndEdge> ends = EndEdges(morph.end);
  size_t next = 0;
  for (const Path& path : startGroup.paths) {
    Path out;
    out.fill0 = path.fill0;
    out.fill1 = path.fill1;
    out.line = path.line;
    Point from = path.start;
    // The path start blends with the start of the next unconsumed end edge.
    out.start = next < ends.size() ? Lerp(from, ends[next].from, t) : from;
    for (const Segment& segment : path.segments) {
      // Once the end shape runs out of edges, the rest of this start path is dropped.
      if (next >= ends.size()) break;
      const EndEdge& end = ends[next++];
      Segment blended;
      blended.to = Lerp(segment.to, end.segment.to, t);
      // If either edge is curved, both are treated as curves so that their control points can be
      // blended.
      blended.curve = segment.curve || end.segment.curve;
      if (blended.curve)
        blended.control = Lerp(ControlOf(from, segment), ControlOf(end.from, end.segment), t);
      out.segments.push_back(blended);
      // from follows the start shape's pen, for the next ControlOf.
      from = segment.to;
    }
    // Paths that received no edges are left out.
    if (!out.segments.empty()) group.paths.push_back(std::move(out));
  }
  shape.groups.push_back(std::move(group));
  return shape;
}

}  // namespace vantrel::render
