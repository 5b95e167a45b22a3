#pragma once
#include <cstdint>

#include "core/render/canvas.h"

namespace vantrel::render {

// The ways a group's pixels meet those beneath it, numbered as PlaceObject3 numbers them.
enum class Blend : uint8_t {
  Normal = 1,
  Layer,
  Multiply,
  Screen,
  Lighten,
  Darken,
  Difference,
  Add,
  Subtract,
  Invert,
  Alpha,
  Erase,
  Overlay,
  Hardlight
};

// One premultiplied source pixel onto one premultiplied destination pixel.
uint32_t BlendPixel(Blend mode, uint32_t source, uint32_t destination);

// Lays the group's pixels within the area onto those beneath, by the mode.
void Composite(Blend mode, const Canvas& group, Canvas& beneath, const IntRect& area);

}  // namespace vantrel::render
