/*
 * Builds the per-row pixel sources that fill shapes. MakePaint turns a fill style into a solid,
 * gradient or bitmap source, applying the colour transform. It maps device pixel centres back into
 * fill space through the inverse of the combined matrix. Each source writes a run of one row and
 * reports whether the run is fully opaque. Gradients read a 256-entry premultiplied table that
 * GradientTables builds once per distinct gradient and transform.
 */
#include "core/render/paint.h"

#include <algorithm>
#include <cmath>

#include "core/swf/geometry.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vantrel::render {
namespace {

class SolidPaint final : public Paint {
 public:
  explicit SolidPaint(uint32_t color) : color_(color) {}
  void Row(int, int x0, int x1, uint32_t* out) const override {
    std::fill(out, out + (x1 - x0), color_);
  }
  bool Solid(uint32_t& color) const override {
    color = color_;
    return true;
  }
  bool Opaque() const override { return color_ >= 0xFF000000u; }

 private:
  uint32_t color_;
};

double ToLinear(double c) {
  c /= 255;
  // This is the sRGB transfer curve: a byte value goes in and linear light from 0 to 1 comes out.
  // FromLinear is its inverse, from 0..1 back to 0..255.
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double FromLinear(double c) {
  c = c <= 0.0031308 ? c * 12.92 : 1.055 * std::pow(c, 1 / 2.4) - 0.055;
  return c * 255;
}

Argb Blend(Argb a, Argb b, double t, bool linearRgb) {
  Argb out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    double ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
    // The top byte is alpha and is always interpolated straight; only the colour channels pass
    // through linear light. Black to white at t 0.5 gives 0x80 straight but 188 (0xBC) in linear
    // RGB.
    double value = shift < 24 && linearRgb
                       ? FromLinear(ToLinear(ca) + (ToLinear(cb) - ToLinear(ca)) * t)
                       : ca + (cb - ca) * t;
    out |= static_cast<Argb>(std::clamp(value + 0.5, 0.0, 255.0)) << shift;
  }
  return out;
}

Argb GradientColor(const std::vector<GradientStop>& stops, int ratio, bool linearRgb) {
  // Ratios below the first stop take its colour, and ratios above the last take the last stop's
  // colour. Two stops at one ratio give the later colour. With stops at 0 and 255, ratio 128
  // blends 128/255 of the way.
  if (ratio <= stops.front().ratio) return stops.front().color;
  for (size_t k = 1; k < stops.size(); ++k) {
    const GradientStop& to = stops[k];
    if (ratio > to.ratio) continue;
    const GradientStop& from = stops[k - 1];
    int span = to.ratio - from.ratio;
    if (span <= 0) return to.color;
    return Blend(from.color, to.color, double(ratio - from.ratio) / span, linearRgb);
  }
  return stops.back().color;
}

// Where t (0 at the gradient's start, 1 at its end) falls in the table, by the spread mode.
template <Spread kSpread>
inline int TableIndex(double t) {
  if constexpr (kSpread == Spread::Repeat) {
    // Repeat keeps the fractional part. Reflect mirrors every other period, so 1.25 maps to 0.75
    // and -0.3 to 0.3. Pad leaves t to the clamps below, where NaN also lands on 0.
    t -= std::floor(t);
  } else if constexpr (kSpread == Spread::Reflect) {
    t = std::fabs(t);
    double period = std::fmod(t, 2.0);
    t = period > 1 ? 2 - period : period;
  }
  if (!(t > 0)) return 0;
  if (t >= 1) return 255;
  return static_cast<int>(t * 255 + 0.5);
}

constexpr double kGradientHalf = 16384;  // the gradient square runs from -16384 to 16384

class GradientPaint final : public Paint {
 public:
  // The table is copied, so opaque_ is settled once here from its alpha bytes.
  GradientPaint(const FillStyle& fill, const Matrix& inverse, const GradientColors& table)
      : kind_(fill.kind),
        spread_(fill.gradient.spread),
        focal_(fill.gradient.focal),
        inverse_(inverse),
        table_(table),
        opaque_(std::all_of(table.begin(), table.end(),
                            [](uint32_t color) { return color >= 0xFF000000u; })) {}

  bool Opaque() const override { return opaque_; }

  void Row(int y, int x0, int x1, uint32_t* out) const override {
#if defined(__SSE2__)
    // The paired path covers only padded linear and radial gradients; focal gradients and the
    // other spreads take the scalar loops.
    if (spread_ == Spread::Pad && kind_ != FillKind::Focal) return PadPairs(y, x0, x1, out);
#endif
    switch (kind_) {
      case FillKind::Linear:
        Spreading(y, x0, x1, out,
                  [](double gx, double) { return (gx + kGradientHalf) / (2 * kGradientHalf); });
        return;
      case FillKind::Radial:
        Spreading(y, x0, x1, out, [](double gx, double gy) {
          return std::sqrt(gx * gx + gy * gy) / kGradientHalf;
        });
        return;
      default:
        Spreading(y, x0, x1, out, [this](double gx, double gy) {
          return FocalT(gx / kGradientHalf, gy / kGradientHalf);
        });
    }
  }

 private:
  // One loop per kind and spread, so that neither is decided again at every pixel.
  template <class Position>
  void Spreading(int y, int x0, int x1, uint32_t* out, Position position) const {
    switch (spread_) {
      case Spread::Repeat:
        return Fill<Spread::Repeat>(y, x0, x1, out, position);
      case Spread::Reflect:
        return Fill<Spread::Reflect>(y, x0, x1, out, position);
      default:
        return Fill<Spread::Pad>(y, x0, x1, out, position);
    }
  }

  template <Spread kSpread, class Position>
  void Fill(int y, int x0, int x1, uint32_t* out, Position position) const {
    const Matrix& m = inverse_;
    // Starts at the centre of the first pixel. Each step right adds the inverse's x column
    // (scaleX, rotate0), which is where Transform puts the x coefficients.
    double px = x0 + 0.5, py = y + 0.5;
    double gx = m.scaleX * px + m.rotate1 * py + m.translateX;
    double gy = m.rotate0 * px + m.scaleY * py + m.translateY;
    for (int x = x0; x < x1; ++x, gx += m.scaleX, gy += m.rotate0)
      *out++ = table_[static_cast<size_t>(TableIndex<kSpread>(position(gx, gy)))];
  }

#if defined(__SSE2__)
  // Linear and radial gradients padded, two pixels at a time. The positions still step one
  // pixel at a time, as in Fill, and every operation rounds as there, so the colours are the
  // same; scaling by a power of two is exact whether multiplied or divided.
  void PadPairs(int y, int x0, int x1, uint32_t* out) const {
    const Matrix& m = inverse_;
    double px = x0 + 0.5, py = y + 0.5;
    double gx = m.scaleX * px + m.rotate1 * py + m.translateX;
    double gy = m.rotate0 * px + m.scaleY * py + m.translateY;
    const bool linear = kind_ == FillKind::Linear;
    const __m128d half = _mm_set1_pd(kGradientHalf), toUnit = _mm_set1_pd(1 / kGradientHalf);
    const __m128d toLinear = _mm_set1_pd(0.5 / kGradientHalf);
    const __m128d zero = _mm_setzero_pd(), one = _mm_set1_pd(1), last = _mm_set1_pd(255),
                  round = _mm_set1_pd(0.5);
    int x = x0;
    for (; x + 2 <= x1; x += 2, out += 2) {
      double gx1 = gx + m.scaleX, gy1 = gy + m.rotate0;
      // _mm_set_pd puts its second argument in the low lane, so the low lane holds pixel x and the
      // high lane pixel x + 1. out[1] reads its index by shifting the upper 32 bits down.
      __m128d vx = _mm_set_pd(gx1, gx), vy = _mm_set_pd(gy1, gy);
      __m128d t =
          linear
              ? _mm_mul_pd(_mm_add_pd(vx, half), toLinear)
              : _mm_mul_pd(_mm_sqrt_pd(_mm_add_pd(_mm_mul_pd(vx, vx), _mm_mul_pd(vy, vy))), toUnit);
      // max takes its second operand for NaN: no position is index 0, as in TableIndex.
      t = _mm_min_pd(_mm_max_pd(t, zero), one);
      // t is non-negative here, so truncating after adding 0.5 rounds exactly as TableIndex does.
      __m128i index = _mm_cvttpd_epi32(_mm_add_pd(_mm_mul_pd(t, last), round));
      out[0] = table_[static_cast<size_t>(_mm_cvtsi128_si32(index))];
      out[1] = table_[static_cast<size_t>(_mm_cvtsi128_si32(_mm_srli_si128(index, 4)))];
      gx = gx1 + m.scaleX;
      gy = gy1 + m.rotate0;
    }
    if (x == x1) return;
    double t = linear ? (gx + kGradientHalf) / (2 * kGradientHalf)
                      : std::sqrt(gx * gx + gy * gy) / kGradientHalf;
    *out = table_[static_cast<size_t>(TableIndex<Spread::Pad>(t))];
  }
#endif

  // The focal point f sits on the x axis of the unit circle; t is how far the point is along
  // the ray from f to the circle.
  double FocalT(double x, double y) const {
    // Solves |f + s * dir| = 1 for the distance s along the unit direction from f through the
    // point; t is the point's distance over s. With focal_ 0 this becomes the radial distance, and
    // a point on the focus gives 0.
    double dx = x - focal_, dy = y;
    double distance = std::sqrt(dx * dx + dy * dy);
    if (distance == 0) return 0;
    double b = focal_ * dx / distance;
    double toCircle = -b + std::sqrt(std::max(0.0, b * b - focal_ * focal_ + 1));
    return toCircle > 0 ? distance / toCircle : 1;
  }

  FillKind kind_;
  Spread spread_;
  double focal_;
  Matrix inverse_;
  GradientColors table_;
  bool opaque_;
};

inline uint32_t Lerp2(uint32_t a, uint32_t b, uint32_t f) {
  // f 0..256 towards b
  uint32_t rb = ((a & 0x00FF00FFu) * (256 - f) + (b & 0x00FF00FFu) * f) >> 8;
  uint32_t ag = ((a >> 8) & 0x00FF00FFu) * (256 - f) + ((b >> 8) & 0x00FF00FFu) * f;
  return (rb & 0x00FF00FFu) | (ag & 0xFF00FF00u);
}

class BitmapPaint final : public Paint {
 public:
  BitmapPaint(const Bitmap& bitmap, const Matrix& inverse, const ColorTransform& colors,
              bool repeat, bool smooth)
      : bitmap_(bitmap), inverse_(inverse), colors_(colors), repeat_(repeat), smooth_(smooth) {}

  // Samples and their blends of opaque pixels are opaque.
  bool Opaque() const override { return bitmap_.opaque && colors_.Identity(); }

  void Row(int y, int x0, int x1, uint32_t* out) const override {
    const Matrix& m = inverse_;
    double px = x0 + 0.5, py = y + 0.5;
    double u = m.scaleX * px + m.rotate1 * py + m.translateX;
    double v = m.rotate0 * px + m.scaleY * py + m.translateY;
    uint32_t* start = out;
    if (!smooth_) {
      // Nearest sampling reads the texel under the mapped pixel centre. The bilinear path shifts
      // by half a texel, so samples fall between texel centres, which sit at whole numbers plus
      // 0.5.
      for (int x = x0; x < x1; ++x, u += m.scaleX, v += m.rotate0) *out++ = Nearest(u, v);
    } else {
      auto [first, end] = InsideRange(u - 0.5, v - 0.5, x1 - x0);
      for (int k = 0; k < x1 - x0; ++k, u += m.scaleX, v += m.rotate0)
        *out++ =
            k >= first && k < end ? BilinearInside(u - 0.5, v - 0.5) : Bilinear(u - 0.5, v - 0.5);
    }
    if (!colors_.Identity())
      for (uint32_t* p = start; p < out; ++p) *p = colors_.ApplyPremultiplied(*p);
  }

 private:
  // The steps k of a run from (u, v) whose bilinear samples have all four texels within the
  // bitmap, so that none needs wrapping or holding at the edge: first <= k < end. A step's
  // margin covers the rounding of the steps along the row.
  std::pair<int, int> InsideRange(double u, double v, int count) const {
    double first = 0, end = count;
    auto within = [&](double start, double step, double high) {
      constexpr double kMargin = 1e-6;
      double low = kMargin;
      high -= kMargin;
      if (step == 0) {
        if (!(start >= low && start < high)) end = first;
        return;
      }
      double a = (low - start) / step, b = (high - start) / step;
      if (step < 0) std::swap(a, b);
      // The ends are pulled in by one step each to cover rounding. Take width 10 (high 9) and u
      // from 0.2 stepping 1 over 20 steps: a is -0.2 and b is 8.8, giving 1 <= k < 7.
      first = std::max(first, std::ceil(a) + 1);
      end = std::min(end, std::floor(b) - 1);
    };
    // The upper limit is one short of the size because each sample also reads the next texel.
    within(u, inverse_.scaleX, bitmap_.width - 1);
    within(v, inverse_.rotate0, bitmap_.height - 1);
    if (!(first < end)) return {0, 0};
    return {static_cast<int>(first), static_cast<int>(end)};
  }

  uint32_t BilinearInside(double u, double v) const {
    // Inside the range, u and v are positive, so truncation acts as floor; fx and fy are the
    // fractions in 256ths.
    int ix = static_cast<int>(u), iy = static_cast<int>(v);
    uint32_t fx = static_cast<uint32_t>((u - ix) * 256), fy = static_cast<uint32_t>((v - iy) * 256);
    const uint32_t* top = &bitmap_.pixels[static_cast<size_t>(iy) * bitmap_.width + ix];
    const uint32_t* bottom = top + bitmap_.width;
    return Lerp2(Lerp2(top[0], top[1], fx), Lerp2(bottom[0], bottom[1], fx), fy);
  }

  int Wrap(int64_t i, int size) const {
    if (repeat_) {
      // Repeat wraps negative indices back into range (-1 in size 4 gives 3); otherwise indices
      // clamp to the edge texel.
      int64_t r = i % size;
      return static_cast<int>(r < 0 ? r + size : r);
    }
    return static_cast<int>(std::clamp<int64_t>(i, 0, size - 1));
  }

  uint32_t At(int64_t x, int64_t y) const {
    return bitmap_.pixels[static_cast<size_t>(Wrap(y, bitmap_.height)) * bitmap_.width +
                          Wrap(x, bitmap_.width)];
  }

  static int64_t Floor(double v) {
    // Clamped first, so huge or infinite coordinates convert to int64 without overflow.
    return static_cast<int64_t>(std::floor(std::clamp(v, -1e15, 1e15)));
  }

  uint32_t Nearest(double u, double v) const { return At(Floor(u), Floor(v)); }

  uint32_t Bilinear(double u, double v) const {
    u = std::clamp(u, -1e15, 1e15);
    v = std::clamp(v, -1e15, 1e15);
    int64_t ix = Floor(u), iy = Floor(v);
    uint32_t fx = static_cast<uint32_t>((u - ix) * 256), fy = static_cast<uint32_t>((v - iy) * 256);
    uint32_t top = Lerp2(At(ix, iy), At(ix + 1, iy), fx);
    uint32_t bottom = Lerp2(At(ix, iy + 1), At(ix + 1, iy + 1), fx);
    return Lerp2(top, bottom, fy);
  }

  // Held by reference, so the Bitmap given to MakePaint must outlive the paint.
  const Bitmap& bitmap_;
  Matrix inverse_;
  ChannelTransform colors_;
  bool repeat_, smooth_;
};

// An inverse that maps pixels to whole texels without scaling needs no filter.
bool PixelAligned(const Matrix& m) {
  // With unit scale, no rotation and whole translation, each pixel centre maps to a texel centre.
  // The bilinear fractions are then zero, and nearest sampling gives the same colours.
  auto whole = [](double v) { return std::fabs(v - std::round(v)) < 1e-6; };
  return m.scaleX == 1 && m.scaleY == 1 && m.rotate0 == 0 && m.rotate1 == 0 &&
         whole(m.translateX) && whole(m.translateY);
}

}  // namespace

GradientColors GradientTable(const Gradient& gradient, const ChannelTransform& colors) {
  GradientColors table{};
  if (gradient.stops.empty()) return table;
  // A stop whose ratio goes back is the last one: its colour follows the stops before it.
  std::vector<GradientStop> stops{gradient.stops.front()};
  for (size_t k = 1; k < gradient.stops.size(); ++k) {
    stops.push_back(gradient.stops[k]);
    // The stop that goes back is kept and the rest are dropped. Ratios 0, 128, 64, 255 keep 0,
    // 128, 64, so ratios past 128 take the 64 stop's colour.
    if (gradient.stops[k].ratio < gradient.stops[k - 1].ratio) break;
  }
  for (int i = 0; i < 256; ++i)
    table[static_cast<size_t>(i)] =
        Premultiply(colors.Apply(GradientColor(stops, i, gradient.linearRgb)));
  return table;
}

const GradientColors& GradientTables::Of(const Gradient& gradient, const ColorTransform& colors) {
  size_t hash = std::hash<bool>()(gradient.linearRgb);
  // Mixes in turn linearRgb, each stop's ratio and colour packed into one 64-bit word, and the
  // eight terms of the transform.
  auto mix = [&hash](size_t value) { hash ^= value + 0x9E3779B9u + (hash << 6) + (hash >> 2); };
  for (const GradientStop& stop : gradient.stops)
    mix(std::hash<uint64_t>()(uint64_t{static_cast<uint32_t>(stop.ratio)} << 32 | stop.color));
  for (double term : {colors.mulR, colors.mulG, colors.mulB, colors.mulA, colors.addR, colors.addG,
                      colors.addB, colors.addA})
    mix(std::hash<double>()(term));
  auto [first, end] = entries_.equal_range(hash);
  for (auto it = first; it != end; ++it) {
    const Entry& entry = it->second;
    // Equal hashes are only candidates; the stops, the flag and the transform are compared in full
    // before a table is reused.
    if (entry.linearRgb == gradient.linearRgb && entry.colors == colors &&
        std::equal(entry.stops.begin(), entry.stops.end(), gradient.stops.begin(),
                   gradient.stops.end(), [](const GradientStop& a, const GradientStop& b) {
                     return a.ratio == b.ratio && a.color == b.color;
                   }))
      return entry.table;
  }
  // Clearing all entries drops tables handed out earlier, so a reference from Of lasts only until
  // a later call. GradientPaint copies the table into its own member.
  if (entries_.size() >= kMaxKept) entries_.clear();
  Entry entry{gradient.stops, gradient.linearRgb, colors,
              GradientTable(gradient, ChannelTransform(colors))};
  return entries_.emplace(hash, std::move(entry))->second.table;
}

std::unique_ptr<Paint> MakePaint(const FillStyle& fill, const Matrix& toDevice,
                                 const ColorTransform& colors, const Bitmap* bitmap, bool smoothing,
                                 GradientTables& tables) {
  ChannelTransform channels(colors);
  if (fill.kind == FillKind::Solid)
    return std::make_unique<SolidPaint>(Premultiply(channels.Apply(fill.color)));
  Matrix inverse;
  // Other fills map device pixels back into fill space; a combined matrix with no inverse gives
  // null.
  if (!player::Invert(player::Multiply(toDevice, fill.matrix), inverse)) return nullptr;
  if (fill.kind == FillKind::Bitmap) {
    if (!bitmap || bitmap->pixels.empty()) return nullptr;
    // Smoothing needs both the caller's flag and the fill's own, and it is skipped where it would
    // change nothing.
    bool smooth = smoothing && fill.smooth && !PixelAligned(inverse);
    return std::make_unique<BitmapPaint>(*bitmap, inverse, colors, fill.repeat, smooth);
  }
  if (fill.gradient.stops.empty()) return nullptr;
  return std::make_unique<GradientPaint>(fill, inverse, tables.Of(fill.gradient, colors));
}

}  // namespace vantrel::render
