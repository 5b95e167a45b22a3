/*
 * Draws a Shape by rasterizing each style group's fills and then its strokes, using one
 * Rasterizer. DrawFills turns filled paths into edges labelled with their two fill styles.
 * DrawLines joins paths that continue one another into strokes. Both build one Paint per style
 * number and call RenderWith. RenderWith sends the coverage either to a MaskSink, which adds it
 * into a mask under construction and needs no paints, or to a CanvasSink, which composites the
 * paint colours onto the canvas, scaled by an existing mask when there is one. The paints_,
 * scratch_ and gradients_ members are reused from call to call.
 */
#include "core/render/shape_painter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/render/bitmap_surface.h"
#include "core/render/outline.h"
#include "core/render/paint.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vantrel::render {

// Negative sizes become 0, and every pixel starts at 0, which is transparent in premultiplied
// form.
void Canvas::Resize(int newWidth, int newHeight) {
  width = std::max(0, newWidth);
  height = std::max(0, newHeight);
  pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
}

namespace {

// Composites coverage runs onto the canvas. Where several styles share a pixel, their parts
// are added first and laid over the canvas once, so no seam shows between them.
class CanvasSink final : public CoverageSink {
 public:
  // `paints` is indexed by style number and may hold null for styles that paint nothing. `scratch`
  // is overwritten by each Colors call.
  CanvasSink(Canvas& canvas, const MaskBuffer* mask,
             const std::vector<std::unique_ptr<Paint>>& paints, std::vector<uint32_t>& scratch)
      : canvas_(canvas), mask_(mask), paints_(paints), scratch_(scratch) {}

  void Row(int y, std::span<const CoverageRun> runs) override {
    uint32_t* dst = canvas_.Row(y);
    // Offset by the mask's left edge so that it can be indexed by canvas x, just like dst.
    const uint8_t* mask = mask_ ? mask_->Row(y) - mask_->area.x0 : nullptr;
    // When no two runs overlap, each run is composited on its own. Otherwise the scaled colours
    // are summed per pixel and laid over the canvas once.
    if (Apart(runs)) {
      for (const CoverageRun& run : runs) OneRun(y, run, dst, mask);
      return;
    }
    int x0 = runs[0].x0, x1 = runs[0].x1;
    for (const CoverageRun& run : runs) {
      x0 = std::min(x0, run.x0);
      x1 = std::max(x1, run.x1);
    }
    // sum_ spans the union of all the runs in the row.
    sum_.assign(static_cast<size_t>(x1 - x0), 0);
    for (const CoverageRun& run : runs) {
      const uint32_t* src = Colors(y, run);
      if (!src) continue;
      for (int x = run.x0; x < run.x1; ++x, ++src)
        sum_[static_cast<size_t>(x - x0)] += Scale(*src, Coverage(run, x, mask));
    }
    for (int x = x0; x < x1; ++x) dst[x] = Over(dst[x], sum_[static_cast<size_t>(x - x0)]);
  }

 private:
  // Runs that share no pixel can each be laid over the canvas on its own.
  bool Apart(std::span<const CoverageRun> runs) {
    if (runs.size() == 1) return true;
    spans_.clear();
    for (const CoverageRun& run : runs) spans_.emplace_back(run.x0, run.x1);
    // Once the spans are sorted by start, any overlap must show between neighbours: if span j
    // overlaps an earlier span i, then span i + 1 starts no later than j and so overlaps i as
    // well.
    std::sort(spans_.begin(), spans_.end());
    for (size_t i = 1; i < spans_.size(); ++i)
      if (spans_[i].first < spans_[i - 1].second) return false;
    return true;
  }

  void OneRun(int y, const CoverageRun& run, uint32_t* dst, const uint8_t* mask) {
    const Paint* paint = paints_[static_cast<size_t>(run.style)].get();
    if (!paint) return;
    uint32_t color = 0;
    int count = run.x1 - run.x0;
    // The direct path needs no mask, an opaque paint and at least kDirectStretch wholly covered
    // pixels. There, pixels are replaced outright instead of composited.
    bool direct = !mask && run.wholeX1 - run.wholeX0 >= kDirectStretch && paint->Opaque();
    // For a solid paint, Lay<0> reads the one colour for every pixel.
    if (!mask && paint->Solid(color)) {
      if (!direct) {
        Lay<0>(run.coverage, &color, dst + run.x0, count);
        return;
      }
      Lay<0>(run.coverage, &color, dst + run.x0, run.wholeX0 - run.x0);
      // Wholly covered by an opaque colour, so the canvas beneath no longer matters.
      std::fill(dst + run.wholeX0, dst + run.wholeX1, color);
      Lay<0>(run.coverage + (run.wholeX1 - run.x0), &color, dst + run.wholeX1,
             run.x1 - run.wholeX1);
      return;
    }
    // A varying opaque paint gets the same split between composited ends and a replaced middle.
    if (direct) return PaintAround(y, run, dst);
    const uint32_t* src = Colors(y, run);
    if (!mask) {
      Lay<1>(run.coverage, src, dst + run.x0, count);
      return;
    }
    // With a mask, each pixel's coverage is first scaled by the mask's value at that x.
    for (int x = run.x0; x < run.x1; ++x, ++src) {
      uint32_t c = Coverage(run, x, mask);
      if (c != 0) dst[x] = Over(dst[x], c == 256 ? *src : Scale(*src, c));
    }
  }

  // Where an opaque paint covers a stretch wholly, its colours replace the canvas there; the
  // parts either side are laid over the canvas by their coverage.
  void PaintAround(int y, const CoverageRun& run, uint32_t* dst) {
    const uint32_t* src = Colors(y, run);
    // `before` counts the run's pixels ahead of the whole stretch, and it also offsets into src,
    // which starts at run.x0.
    int before = run.wholeX0 - run.x0, whole = run.wholeX1 - run.wholeX0;
    Lay<1>(run.coverage, src, dst + run.x0, before);
    std::memcpy(dst + run.wholeX0, src + before, static_cast<size_t>(whole) * sizeof *src);
    Lay<1>(run.coverage + before + whole, src + before + whole, dst + run.wholeX1,
           run.x1 - run.wholeX1);
  }

  // Lays colours (src[i * kStep]) over the canvas by their coverage: four at a time where all
  // four are wholly covered and opaque, which inside a shape is nearly everywhere.
  template <int kStep>
  static void Lay(const uint16_t* coverage, const uint32_t* src, uint32_t* dst, int count) {
    // Four 16-bit coverages of 256 read as one word. All four lanes are equal, so the value
    // matches in either byte order.
    constexpr uint64_t kFourWhole = 0x0100010001000100u;
    auto one = [&](int i) {
      uint32_t c = coverage[i], color = src[i * kStep];
      if (c != 0) dst[i] = Over(dst[i], c == 256 ? color : Scale(color, c));
    };
    int i = 0;
    for (; i + 4 <= count; i += 4) {
      uint64_t four;
      std::memcpy(&four, coverage + i, sizeof four);
      if (four == 0) continue;
      const uint32_t* s = src + i * kStep;
      // ANDing the four colours leaves 0xFF in the top byte only if every one of them has alpha
      // 255.
      if (four == kFourWhole && (s[0] & s[kStep] & s[2 * kStep] & s[3 * kStep]) >= 0xFF000000u) {
        for (int k = 0; k < 4; ++k) dst[i + k] = s[k * kStep];
        continue;
      }
#if defined(__SSE2__)
      // With kStep 0, the one solid colour is broadcast into all four lanes.
      LayFour(coverage + i,
              kStep ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(s))
                    : _mm_set1_epi32(static_cast<int>(s[0])),
              dst + i);
#else
      for (int k = i; k < i + 4; ++k) one(k);
#endif
    }
    // Pixels left over after the last whole group of four.
    for (; i < count; ++i) one(i);
  }

#if defined(__SSE2__)
  // Over(dst, Scale(src, coverage)) for four pixels, channel by channel in 16 bits as Over and
  // Scale compute it; coverage 0 leaves dst as it is and 256 lays src unscaled, as in Lay.
  static void LayFour(const uint16_t* coverage, __m128i src, uint32_t* dst) {
    const __m128i zero = _mm_setzero_si128();
    __m128i c = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(coverage));
    // Each coverage is doubled here and again below, so that all four channels of a pixel are
    // multiplied by that pixel's own coverage.
    c = _mm_unpacklo_epi16(c, c);
    __m128i under = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst));
    __m128i scaledLo =
        _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(src, zero), _mm_unpacklo_epi32(c, c)), 8);
    __m128i scaledHi =
        _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(src, zero), _mm_unpackhi_epi32(c, c)), 8);
    __m128i restLo = Under(scaledLo, _mm_unpacklo_epi8(under, zero));
    __m128i restHi = Under(scaledHi, _mm_unpackhi_epi8(under, zero));
    // Added as whole pixels, as Over adds them.
    __m128i out =
        _mm_add_epi32(_mm_packus_epi16(scaledLo, scaledHi), _mm_packus_epi16(restLo, restHi));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), out);
  }

  // Two pixels in 16-bit channels: what remains of dst under src.
  static __m128i Under(__m128i src, __m128i dst) {
    // Copies each pixel's alpha word into all four of its channel words.
    __m128i alpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(src, 0xFF), 0xFF);
    __m128i p = _mm_mullo_epi16(dst, _mm_sub_epi16(_mm_set1_epi16(255), alpha));
    // (p + p/256 + 128) / 256 approximates p / 255 rounded. For example, dst 200 under alpha 0
    // gives p = 51000, then 51000 + 199 + 128 = 51327, and 51327 >> 8 = 200.
    p = _mm_add_epi16(_mm_add_epi16(p, _mm_srli_epi16(p, 8)), _mm_set1_epi16(0x80));
    return _mm_srli_epi16(p, 8);
  }
#endif

  static uint32_t Coverage(const CoverageRun& run, int x, const uint8_t* mask) {
    uint32_t c = run.coverage[x - run.x0];
    // A coverage of 0..256 times a mask value of 0..255, divided by 255 with rounding, stays
    // within 0..256. For example, 256 and 128 give (32768 + 127) / 255 = 129.
    if (mask) c = (c * mask[x] + 127) / 255;
    return c;
  }

  // Fills the shared scratch buffer with the run's colours. The pointer holds them only until the
  // next call, and it is null for a style without a paint.
  const uint32_t* Colors(int y, const CoverageRun& run) {
    const Paint* paint = paints_[static_cast<size_t>(run.style)].get();
    if (!paint) return nullptr;
    size_t count = static_cast<size_t>(run.x1 - run.x0);
    if (scratch_.size() < count) scratch_.resize(count);
    paint->Row(y, run.x0, run.x1, scratch_.data());
    return scratch_.data();
  }

  Canvas& canvas_;
  const MaskBuffer* mask_;
  const std::vector<std::unique_ptr<Paint>>& paints_;
  std::vector<uint32_t>& scratch_;
  static constexpr int kDirectStretch = 8;

  std::vector<uint32_t> sum_;
  std::vector<std::pair<int, int>> spans_;
};

// Adds coverage to a mask: whatever any style covers belongs to the mask, whatever its colour.
class MaskSink final : public CoverageSink {
 public:
  explicit MaskSink(MaskBuffer& mask) : mask_(mask) {}

  void Row(int y, std::span<const CoverageRun> runs) override {
    uint8_t* row = mask_.Row(y) - mask_.area.x0;
    for (const CoverageRun& run : runs)
      for (int x = run.x0; x < run.x1; ++x) {
        // Coverage 256 is capped at 255, the mask's full value.
        uint32_t c = std::min<uint32_t>(255, run.coverage[x - run.x0]);
        // Adds c's share of whatever is still uncovered. For example, 128 and then 128 give 128 +
        // (128 × 127 + 127) / 255 = 128 + 64 = 192.
        row[x] = static_cast<uint8_t>(row[x] + (c * (255 - row[x]) + 127) / 255);
      }
  }

 private:
  MaskBuffer& mask_;
};

void RenderWith(Rasterizer& rasterizer, FillRule rule, const Target& target,
                const std::vector<std::unique_ptr<Paint>>& paints, std::vector<uint32_t>& scratch) {
  // A mask being built takes coverage only, so the paints go unused.
  if (target.building) {
    MaskSink sink(*target.building);
    rasterizer.Render(rule, sink);
    return;
  }
  CanvasSink sink(*target.canvas, target.mask, paints, scratch);
  rasterizer.Render(rule, sink);
}

// A bitmap set on the fill comes first, then a surface's current pixels, and only then the
// library's bitmap by id, which is looked up for Bitmap fills only.
const Bitmap* BitmapFor(const FillStyle& fill, CharacterLibrary* library) {
  if (fill.bitmap) return fill.bitmap.get();
  if (fill.surface) return fill.surface->Current();
  if (fill.kind != FillKind::Bitmap || !library) return nullptr;
  // The library keeps the bitmap alive for as long as the movie plays.
  return library->BitmapOf(fill.bitmapId).get();
}

std::unique_ptr<Paint> PaintFor(const FillStyle& fill, const Matrix& toDevice,
                                const ColorTransform& colors, CharacterLibrary* library,
                                const ShapeOptions& options, GradientTables& tables) {
  // A fill-colour option replaces every fill with that solid colour, with no bitmap and no
  // smoothing.
  if (options.fillColor) {
    FillStyle solid;
    solid.color = *options.fillColor;
    return MakePaint(solid, toDevice, colors, nullptr, false, tables);
  }
  return MakePaint(fill, toDevice, colors, BitmapFor(fill, library), options.smoothBitmaps, tables);
}

// How much the matrix scales lengths, for stroke widths.
double LengthScale(const Matrix& m) {
  // The root mean square of the four linear entries. For a uniform scale s, with or without
  // rotation, the squares sum to 2s², so the result is s.
  return std::sqrt(
      (m.scaleX * m.scaleX + m.rotate0 * m.rotate0 + m.rotate1 * m.rotate1 + m.scaleY * m.scaleY) /
      2);
}

bool SamePoint(Point a, Point b) {
  return std::fabs(a.x - b.x) < 1e-9 && std::fabs(a.y - b.y) < 1e-9;
}

Point EndOf(const Path& path) {
  return path.segments.empty() ? path.start : path.segments.back().to;
}

}  // namespace

void ShapePainter::Draw(const Shape& shape, const Matrix& toDevice, const ColorTransform& colors,
                        CharacterLibrary* library, const ShapeOptions& options,
                        const Target& target) {
  // An empty clip draws nothing.
  if (target.clip.Empty()) return;
  for (const StyleGroup& group : shape.groups) {
    // Fills before lines within each group, so a group's strokes lie over its fills and later
    // groups lie over both.
    DrawFills(group, shape.nonZero, toDevice, colors, library, options, target);
    DrawLines(group, toDevice, colors, library, options, target);
  }
}

void ShapePainter::DrawFills(const StyleGroup& group, bool nonZero, const Matrix& toDevice,
                             const ColorTransform& colors, CharacterLibrary* library,
                             const ShapeOptions& options, const Target& target) {
  if (group.fills.empty()) return;
  rasterizer_.Begin(target.clip, options.antiAlias);
  Polyline line;
  for (const Path& path : group.paths) {
    // Paths with no fill on either side are outlines only.
    if (path.fill0 == 0 && path.fill1 == 0) continue;
    line.points.clear();
    line.corners.clear();
    // Curves are flattened to device points, and each pair of consecutive points becomes one edge,
    // with fill0 on the left of travel and fill1 on the right.
    AppendFlattened(path, toDevice, line);
    for (size_t i = 1; i < line.points.size(); ++i)
      rasterizer_.AddEdge(line.points[i - 1], line.points[i], path.fill0, path.fill1);
  }
  if (!rasterizer_.HasEdges()) return;
  paints_.clear();
  // Slot 0 stays null so that style 0, meaning none, paints nothing. Style k paints fills[k - 1].
  paints_.resize(group.fills.size() + 1);
  // When building a mask, no paints are made.
  if (!target.building)
    for (size_t i = 0; i < group.fills.size(); ++i)
      paints_[i + 1] = PaintFor(group.fills[i], toDevice, colors, library, options, gradients_);
  RenderWith(rasterizer_, nonZero ? FillRule::NonZero : FillRule::EvenOdd, target, paints_,
             scratch_);
}

void ShapePainter::DrawLines(const StyleGroup& group, const Matrix& toDevice,
                             const ColorTransform& colors, CharacterLibrary* library,
                             const ShapeOptions& options, const Target& target) {
  if (group.lines.empty()) return;
  rasterizer_.Begin(target.clip, options.antiAlias);
  double scale = LengthScale(toDevice);
  size_t i = 0;
  while (i < group.paths.size()) {
    const Path& first = group.paths[i];
    if (first.line == 0) {
      ++i;
      continue;
    }
    // Paths that continue one another with the same line make one stroke, joined, not capped.
    Polyline polyline;
    AppendFlattened(first, toDevice, polyline);
    size_t next = i + 1;
    // A path continues the stroke only if it has the same line style and starts where the previous
    // path ended.
    while (next < group.paths.size() && group.paths[next].line == first.line &&
           SamePoint(group.paths[next].start, EndOf(group.paths[next - 1]))) {
      Polyline more;
      AppendFlattened(group.paths[next], toDevice, more);
      // Each appended polyline starts at the point the stroke already ends on, so its first point
      // and first corner entry are skipped.
      polyline.points.insert(polyline.points.end(), more.points.begin() + 1, more.points.end());
      polyline.corners.insert(polyline.corners.end(), more.corners.begin() + 1, more.corners.end());
      ++next;
    }
    const LineStyle& style = group.lines[static_cast<size_t>(first.line - 1)];
    bool keepsWidth = style.noHScale || style.noVScale;
    StrokeStyle stroke;
    // With either no-scale flag, the width follows only the stage scale and not the matrix. The
    // result is at least 1 pixel, so a hairline of width 0 draws 1 pixel wide.
    stroke.width = std::max(1.0, style.width * (keepsWidth ? options.stageScale : scale));
    stroke.startCap = style.startCap;
    stroke.endCap = style.endCap;
    stroke.join = style.join;
    stroke.miterLimit = std::max(1.0, style.miterLimit);
    // Closed when the joined paths end where the first one began, unless the style forbids
    // closing. A closed stroke is joined there instead of capped.
    bool closed = !style.noClose && SamePoint(first.start, EndOf(group.paths[next - 1]));
    // The stroke's outline edges carry the line style number, so each line style is painted like a
    // fill style.
    AddStroke(polyline, closed, stroke, first.line, rasterizer_);
    i = next;
  }
  if (!rasterizer_.HasEdges()) return;
  paints_.clear();
  paints_.resize(group.lines.size() + 1);
  if (!target.building)
    for (size_t k = 0; k < group.lines.size(); ++k) {
      const LineStyle& style = group.lines[k];
      FillStyle solid;
      solid.color = style.color;
      // A line paints its solid colour unless the style carries a fill of its own.
      paints_[k + 1] = PaintFor(style.hasFill ? style.fill : solid, toDevice, colors, library,
                                options, gradients_);
    }
  // NonZero, so where a stroke's outline overlaps itself the overlap stays filled instead of
  // cancelling out.
  RenderWith(rasterizer_, FillRule::NonZero, target, paints_, scratch_);
}

}  // namespace vantrel::render
