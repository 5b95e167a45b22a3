#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "core/render/bitmap.h"
#include "core/render/color.h"
#include "core/render/shape.h"

namespace vantrel::render {

// The colours of a fill along a row of pixels, premultiplied, colour transform applied.
class Paint {
 public:
  virtual ~Paint() = default;
  // Pixels x0..x1-1 of row y (pixel centres at +0.5).
  virtual void Row(int y, int x0, int x1, uint32_t* out) const = 0;
  // A paint of one colour everywhere has it here.
  virtual bool Solid(uint32_t& color) const { return false; }
  // True when every colour it gives has alpha 255.
  virtual bool Opaque() const { return false; }
};

using GradientColors = std::array<uint32_t, 256>;

// The 256 colours of a gradient from ratio 0 to 255, premultiplied, colour transform applied.
GradientColors GradientTable(const Gradient& gradient, const ChannelTransform& colors);

// Gradient tables kept from frame to frame by their stops, interpolation and colour transform,
// so that a gradient drawn again is not interpolated again.
class GradientTables {
 public:
  const GradientColors& Of(const Gradient& gradient, const ColorTransform& colors);

 private:
  struct Entry {
    std::vector<GradientStop> stops;
    bool linearRgb = false;
    ColorTransform colors;
    GradientColors table;
  };
  static constexpr size_t kMaxKept = 4096;

  std::unordered_multimap<size_t, Entry> entries_;  // by a hash of what makes the table
};

// `toDevice` maps the shape's twips to device pixels. A bitmap fill without its bitmap paints
// nothing; `smoothing` allows the bilinear filter where the fill asks for it.
std::unique_ptr<Paint> MakePaint(const FillStyle& fill, const Matrix& toDevice,
                                 const ColorTransform& colors, const Bitmap* bitmap, bool smoothing,
                                 GradientTables& tables);

}  // namespace vantrel::render
