#pragma once
#include <cstdint>

#include "core/render/shape.h"
#include "core/swf/movie.h"

namespace vantrel::render {

using player::ColorTransform;

// The transform of a child under its parent's: the child's applies first.
ColorTransform Concatenate(const ColorTransform& parent, const ColorTransform& child);
bool IsIdentity(const ColorTransform& transform);

// A colour transform on straight channels, as the player applies it: multipliers in 8.8 fixed
// point, then the additions, then each channel clamped to 0..255.
class ChannelTransform {
 public:
  explicit ChannelTransform(const ColorTransform& transform);
  Argb Apply(Argb straight) const;
  uint32_t ApplyPremultiplied(uint32_t premultiplied) const;
  bool Identity() const { return identity_; }

 private:
  int mul_[4], add_[4];  // a, r, g, b
  bool identity_;
};

uint32_t Premultiply(Argb straight);
Argb Unpremultiply(uint32_t premultiplied);

// src over dst, both premultiplied.
inline uint32_t Over(uint32_t dst, uint32_t src) {
  uint32_t inverse = 255 - (src >> 24);
  if (inverse == 0) return src;
  uint32_t rb = (dst & 0x00FF00FFu) * inverse;
  uint32_t ag = ((dst >> 8) & 0x00FF00FFu) * inverse;
  rb = ((rb + ((rb >> 8) & 0x00FF00FFu) + 0x00800080u) >> 8) & 0x00FF00FFu;
  ag = (ag + ((ag >> 8) & 0x00FF00FFu) + 0x00800080u) & 0xFF00FF00u;
  return src + (rb | ag);
}

// A premultiplied colour times coverage 0..256.
inline uint32_t Scale(uint32_t color, uint32_t coverage) {
  uint32_t rb = (((color & 0x00FF00FFu) * coverage) >> 8) & 0x00FF00FFu;
  uint32_t ag = (((color >> 8) & 0x00FF00FFu) * coverage) & 0xFF00FF00u;
  return rb | ag;
}

}  // namespace vantrel::render
