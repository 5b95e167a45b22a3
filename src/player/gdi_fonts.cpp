/*
 * Supplies the renderer with the system's TrueType fonts through GDI. Find maps a family name and
 * style to a cached GdiFace. Each face reads its metrics once and turns each character's native
 * outline into a renderer Shape the first time that character is asked for. All faces share the
 * one memory DC that GdiFonts owns, and every GDI call selects the face's font into it and then
 * restores the previous selection.
 */
#include "player/gdi_fonts.h"

#include <algorithm>
#include <optional>
#include <unordered_map>
#include <vector>

#include "core/text/ascii.h"

namespace vantrel {
namespace {

using render::Glyph;
using render::kEmUnits;
using render::Point;
using render::Shape;

// The player's names for the usual fonts of the system.
std::string SystemFamily(std::string_view family) {
  if (AsciiEqualNoCase(family, "_sans")) return "Arial";
  if (AsciiEqualNoCase(family, "_serif")) return "Times New Roman";
  if (AsciiEqualNoCase(family, "_typewriter")) return "Courier New";
  return std::string(family);
}

double FromFixed(FIXED value) {
  // FIXED holds a signed whole part and a 1/65536 fraction, so value 2 with fract 32768 gives 2.5.
  return value.value + value.fract / 65536.0;
}

// GDI outlines have y upward.
Point ToPoint(const POINTFX& p) {
  return {FromFixed(p.x), -FromFixed(p.y)};
}

// GGO_NATIVE records: polygons of lines and quadratic B-splines, filled by the non-zero rule.
Shape OutlineShape(const std::vector<char>& buffer) {
  Shape shape;
  shape.nonZero = true;
  render::StyleGroup& group = shape.groups.emplace_back();
  group.fills.emplace_back();
  auto extend = [&](Point p) {
    render::Rect& b = shape.bounds;
    // The first point seeds the box, so the min and max never start from a zero rectangle.
    if (!b.valid) b = {p.x, p.y, p.x, p.y, true};
    b.xMin = std::min(b.xMin, p.x);
    b.yMin = std::min(b.yMin, p.y);
    b.xMax = std::max(b.xMax, p.x);
    b.yMax = std::max(b.yMax, p.y);
  };
  size_t at = 0;
  while (at + sizeof(TTPOLYGONHEADER) <= buffer.size()) {
    const auto* header = reinterpret_cast<const TTPOLYGONHEADER*>(buffer.data() + at);
    // cb counts the header and every curve record of this polygon; it is clamped so a bad count
    // cannot read past the buffer.
    size_t end = std::min(buffer.size(), at + static_cast<size_t>(header->cb));
    render::Path& path = group.paths.emplace_back();
    path.fill0 = 1;
    path.start = ToPoint(header->pfxStart);
    extend(path.start);
    Point current = path.start;
    size_t curve = at + sizeof(TTPOLYGONHEADER);
    // sizeof(TTPOLYCURVE) already includes one POINTFX, so this checks that at least the record's
    // type and count fit.
    while (curve + sizeof(TTPOLYCURVE) - sizeof(POINTFX) <= end) {
      const auto* record = reinterpret_cast<const TTPOLYCURVE*>(buffer.data() + curve);
      size_t count = record->cpfx;
      if (curve + sizeof(TTPOLYCURVE) + (count - 1) * sizeof(POINTFX) > end || count == 0) break;
      for (size_t i = 0; i < count; ++i) {
        Point p = ToPoint(record->apfx[i]);
        extend(p);
        // In a line record every point is the end of a straight segment from the previous one.
        if (record->wType != TT_PRIM_QSPLINE) {
          path.segments.push_back({p, {}, false});
          current = p;
          continue;
        }
        if (i + 1 >= count) break;  // the last point ends the spline below
        Point next = ToPoint(record->apfx[i + 1]);
        // Consecutive off-curve points imply an on-curve midpoint. For points A, B, C: i=0 gives
        // control A ending at (A+B)/2, i=1 gives control B ending at C, and i=2 stops.
        Point to = i + 2 < count ? Point{(p.x + next.x) / 2, (p.y + next.y) / 2} : next;
        path.segments.push_back({to, p, true});
        current = to;
      }
      curve += sizeof(TTPOLYCURVE) + (count - 1) * sizeof(POINTFX);
    }
    // Closes the contour with a line back to its start unless it already ends there.
    if (current.x != path.start.x || current.y != path.start.y)
      path.segments.push_back({path.start, {}, false});
    // A cb of zero would leave at unchanged, so that case ends the walk instead of looping.
    at = end > at ? end : buffer.size();
  }
  return shape;
}

class GdiFace : public render::FontFace {
 public:
  GdiFace(HDC dc, HFONT font) : dc_(dc), font_(font) {
    HGDIOBJ old = SelectObject(dc_, font_);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc_, &metrics);
    SelectObject(dc_, old);
    ascent_ = metrics.tmAscent;
    descent_ = metrics.tmDescent;
    leading_ = metrics.tmExternalLeading;
  }
  ~GdiFace() override { DeleteObject(font_); }
  GdiFace(const GdiFace&) = delete;
  GdiFace& operator=(const GdiFace&) = delete;

  double Ascent() const override { return ascent_; }
  double Descent() const override { return descent_; }
  double Leading() const override { return leading_; }

  const Glyph* GlyphFor(char16_t code) override {
    auto found = glyphs_.find(code);
    if (found == glyphs_.end()) found = glyphs_.emplace(code, Convert(code)).first;
    // Missing characters are cached as nullopt too, so each code is converted at most once. The
    // pointer stays valid because unordered_map never moves its elements on insert.
    return found->second ? &*found->second : nullptr;
  }

 private:
  std::optional<Glyph> Convert(char16_t code) {
    HGDIOBJ old = SelectObject(dc_, font_);
    WORD index = 0;
    // With GGI_MARK_NONEXISTING_GLYPHS a character the font lacks gets index 0xFFFF.
    bool present = GetGlyphIndicesW(dc_, reinterpret_cast<LPCWSTR>(&code), 1, &index,
                                    GGI_MARK_NONEXISTING_GLYPHS) != GDI_ERROR &&
                   index != 0xFFFF;
    std::optional<Glyph> glyph;
    if (present) glyph = Outline(code);
    SelectObject(dc_, old);
    return glyph;
  }

  Glyph Outline(char16_t code) {
    // MAT2 fields are {fract, value}, so {0, 1} is 1.0 and this is the identity transform.
    const MAT2 identity{{0, 1}, {0, 0}, {0, 0}, {0, 1}};
    GLYPHMETRICS metrics{};
    UINT format = GGO_NATIVE | GGO_UNHINTED;
    // With a zero size and no buffer, the call only reports how many bytes the outline needs.
    DWORD size = GetGlyphOutlineW(dc_, code, format, &metrics, 0, nullptr, &identity);
    Glyph glyph;
    if (size == GDI_ERROR) return glyph;
    glyph.advance = metrics.gmCellIncX;
    // A blank glyph such as a space has no outline but keeps its advance.
    if (size == 0) return glyph;
    std::vector<char> buffer(size);
    if (GetGlyphOutlineW(dc_, code, format, &metrics, size, buffer.data(), &identity) ==
        GDI_ERROR)
      return glyph;
    glyph.outline = std::make_shared<const Shape>(OutlineShape(buffer));
    return glyph;
  }

  HDC dc_;
  HFONT font_;
  double ascent_ = 0, descent_ = 0, leading_ = 0;
  std::unordered_map<char16_t, std::optional<Glyph>> glyphs_;
};

}  // namespace

GdiFonts::GdiFonts() : dc_(CreateCompatibleDC(nullptr)) {}

GdiFonts::~GdiFonts() {
  // The faces use dc_, so they are released before the DC is deleted.
  faces_.clear();
  if (dc_) DeleteDC(dc_);
}

std::shared_ptr<render::FontFace> GdiFonts::Find(std::string_view family, bool bold,
                                                 bool italic) {
  if (!dc_) return nullptr;
  std::string name = SystemFamily(family);
  // For example "_sans" bold italic gives "arial/bi" and plain Arial gives "arial/", so the alias
  // and the real name share one entry.
  std::string key = AsciiLower(name) + (bold ? "/b" : "/") + (italic ? "i" : "");
  // operator[] inserts an empty entry; if creation fails below it stays empty, and the next call
  // tries again.
  auto& face = faces_[key];
  if (face) return face;
  LOGFONTA spec{};
  // An em of kEmUnits pixels gives outlines in the renderer's units.
  spec.lfHeight = -static_cast<LONG>(kEmUnits);
  spec.lfWeight = bold ? FW_BOLD : FW_NORMAL;
  spec.lfItalic = italic;
  spec.lfCharSet = DEFAULT_CHARSET;
  spec.lfOutPrecision = OUT_TT_ONLY_PRECIS;
  lstrcpynA(spec.lfFaceName, name.c_str(), LF_FACESIZE);
  HFONT font = CreateFontIndirectA(&spec);
  if (!font) return nullptr;
  face = std::make_shared<GdiFace>(dc_, font);
  return face;
}

}  // namespace vantrel
