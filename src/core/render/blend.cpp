/*
 * Combines premultiplied pixels under the blend modes and composites a drawn group onto the pixels
 * beneath. Normal, Layer, Alpha and Erase work on whole pixels through Over and Scale. The other
 * modes unpack to float channels, mix each colour and pack back to bytes.
 */
#include "core/render/blend.h"

#include <algorithm>
#include <cmath>

#include "core/render/color.h"

namespace vantrel::render {
namespace {

struct Channels {
  float c[4];  // r, g, b, a: premultiplied, 0..1
};

Channels Unpack(uint32_t pixel) {
  return {{((pixel >> 16) & 0xFF) / 255.0f, ((pixel >> 8) & 0xFF) / 255.0f, (pixel & 0xFF) / 255.0f,
           (pixel >> 24) / 255.0f}};
}

uint32_t Pack(const Channels& p) {
  auto byte = [](float v) {
    return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
  };
  uint32_t a = byte(p.c[3]);
  // Each colour is capped at the packed alpha so the result stays valid premultiplied.
  auto channel = [&](float v) { return std::min(byte(v), a); };
  return (a << 24) | (channel(p.c[0]) << 16) | (channel(p.c[1]) << 8) | channel(p.c[2]);
}

// The mixed colour of a separable mode where both pixels are there (premultiplied by both
// alphas), given each colour and alpha.
float Mix(Blend mode, float s, float sa, float d, float da) {
  switch (mode) {
    case Blend::Multiply:
      return s * d;
    case Blend::Screen:
      return s * da + d * sa - s * d;
    case Blend::Lighten:
      return std::max(s * da, d * sa);
    case Blend::Darken:
      return std::min(s * da, d * sa);
    case Blend::Difference:
      return std::fabs(s * da - d * sa);
    case Blend::Overlay:
      return 2 * d <= da ? 2 * s * d : sa * da - 2 * (da - d) * (sa - s);
    case Blend::Hardlight:
      return 2 * s <= sa ? 2 * s * d : sa * da - 2 * (da - d) * (sa - s);
    default:
      return s * da;
  }
}

}  // namespace

uint32_t BlendPixel(Blend mode, uint32_t source, uint32_t destination) {
  switch (mode) {
    case Blend::Normal:
    case Blend::Layer:
      return Over(destination, source);
    case Blend::Alpha:
      // The destination keeps as much as the source's alpha: alpha 128 gives factor 129.
      return Scale(destination, (source >> 24) + ((source >> 24) >> 7));
    case Blend::Erase: {
      uint32_t keep = 255 - (source >> 24);
      return Scale(destination, keep + (keep >> 7));
    }
    default:
      break;
  }
  Channels s = Unpack(source), d = Unpack(destination), out;
  float sa = s.c[3], da = d.c[3];
  // Source-over alpha, kept by every mode below except Add and Invert.
  out.c[3] = sa + da - sa * da;
  for (int i = 0; i < 3; ++i) {
    float sc = s.c[i], dc = d.c[i];
    switch (mode) {
      case Blend::Add:
        out.c[i] = sc + dc;
        // Add sums the alphas, capped at 1.
        out.c[3] = std::min(1.0f, sa + da);
        break;
      case Blend::Subtract:
        out.c[i] = dc * (1 - sa) + std::max(0.0f, dc - sc) * sa;
        break;
      case Blend::Invert:
        out.c[i] = dc * (1 - sa) + (da - dc) * sa;
        // Invert keeps the destination's alpha and flips its colour where the source covers it.
        out.c[3] = da;
        break;
      default:
        // The mix covers where both pixels are; the other terms keep each pixel where only it is
        // present. Multiply with s = 1, d = 0.5 and both alphas 1 gives 0.5.
        out.c[i] = Mix(mode, sc, sa, dc, da) + sc * (1 - da) + dc * (1 - sa);
        break;
    }
  }
  return Pack(out);
}

void Composite(Blend mode, const Canvas& group, Canvas& beneath, const IntRect& area) {
  IntRect cut = area.Intersect(beneath.Area()).Intersect(group.Area());
  for (int y = cut.y0; y < cut.y1; ++y) {
    const uint32_t* in = &group.pixels[static_cast<size_t>(y) * group.width];
    uint32_t* out = beneath.Row(y);
    for (int x = cut.x0; x < cut.x1; ++x)
      if (in[x]) out[x] = BlendPixel(mode, in[x], out[x]);
  }
}

}  // namespace vantrel::render
