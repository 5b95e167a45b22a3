/*
 * Applies colour transforms and converts pixels between straight and premultiplied alpha.
 * Concatenate folds a parent's and a child's transforms into one. ChannelTransform converts the
 * double-valued transform once, with multipliers in 8.8 fixed point and additions as whole
 * numbers, so Apply uses only integer arithmetic for each channel. ApplyPremultiplied
 * unpremultiplies, applies and premultiplies again, so each visible pixel under a non-identity
 * transform goes through the rounding of both conversions.
 */
#include "core/render/color.h"

#include <algorithm>
#include <cmath>

namespace vantrel::render {

ColorTransform Concatenate(const ColorTransform& parent, const ColorTransform& child) {
  ColorTransform out;
  out.mulR = child.mulR * parent.mulR;
  out.mulG = child.mulG * parent.mulG;
  out.mulB = child.mulB * parent.mulB;
  out.mulA = child.mulA * parent.mulA;
  // The parent applies to the child's output, so the child's addition is scaled by the parent's
  // multiplier: (c*cm + ca)*pm + pa.
  out.addR = child.addR * parent.mulR + parent.addR;
  out.addG = child.addG * parent.mulG + parent.addG;
  out.addB = child.addB * parent.mulB + parent.addB;
  out.addA = child.addA * parent.mulA + parent.addA;
  return out;
}

bool IsIdentity(const ColorTransform& transform) {
  return transform == ColorTransform{};
}

namespace {

// 8.8 fixed point: 1.0 becomes 256 and 0.5 becomes 128. The clamp keeps huge values inside int
// range before the cast.
int Fixed(double value) {
  return static_cast<int>(std::clamp(std::round(value * 256), -1e6, 1e6));
}

int Whole(double value) {
  return static_cast<int>(std::clamp(std::round(value), -1e6, 1e6));
}

}  // namespace

ChannelTransform::ChannelTransform(const ColorTransform& t)
    : mul_{Fixed(t.mulA), Fixed(t.mulR), Fixed(t.mulG), Fixed(t.mulB)},
      add_{Whole(t.addA), Whole(t.addR), Whole(t.addG), Whole(t.addB)},
      identity_(IsIdentity(t)) {}

Argb ChannelTransform::Apply(Argb straight) const {
  if (identity_) return straight;
  Argb out = 0;
  for (int i = 0; i < 4; ++i) {
    int shift = 24 - 8 * i;
    int channel = static_cast<int>((straight >> shift) & 0xFF);
    // With a multiplier of 0.5 (128) and an addition of 10, a channel of 200 gives (200*128 >> 8)
    // + 10 = 110.
    int value = ((channel * mul_[i]) >> 8) + add_[i];
    out |= static_cast<Argb>(std::clamp(value, 0, 255)) << shift;
  }
  return out;
}

// Pixels with nothing of them showing stay so, whatever the transform adds.
uint32_t ChannelTransform::ApplyPremultiplied(uint32_t premultiplied) const {
  if (identity_ || (premultiplied >> 24) == 0) return premultiplied;
  return Premultiply(Apply(Unpremultiply(premultiplied)));
}

uint32_t Premultiply(Argb straight) {
  uint32_t a = straight >> 24;
  if (a == 255) return straight;
  if (a == 0) return 0;
  // Rounds to nearest: c = 255 and a = 128 give (32640 + 127) / 255 = 128.
  auto scale = [a](uint32_t c) { return (c * a + 127) / 255; };
  return (a << 24) | (scale((straight >> 16) & 0xFF) << 16) | (scale((straight >> 8) & 0xFF) << 8) |
         scale(straight & 0xFF);
}

Argb Unpremultiply(uint32_t premultiplied) {
  uint32_t a = premultiplied >> 24;
  if (a == 255 || a == 0) return a == 0 ? 0 : premultiplied;
  // Divides back with rounding. The cap stops a channel larger than its alpha from going past 255.
  auto scale = [a](uint32_t c) { return std::min<uint32_t>(255, (c * 255 + a / 2) / a); };
  return (a << 24) | (scale((premultiplied >> 16) & 0xFF) << 16) |
         (scale((premultiplied >> 8) & 0xFF) << 8) | scale(premultiplied & 0xFF);
}

}  // namespace vantrel::render
