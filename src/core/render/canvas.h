#pragma once
#include <cstdint>
#include <vector>

#include "core/render/rasterizer.h"

namespace vantrel::render {

// The picture the renderer draws: premultiplied 0xAARRGGBB pixels, rows top to bottom.
struct Canvas {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;

  void Resize(int newWidth, int newHeight);
  uint32_t* Row(int y) { return &pixels[static_cast<size_t>(y) * static_cast<size_t>(width)]; }
  IntRect Area() const { return {0, 0, width, height}; }
};

// Coverage of a mask over one rectangle of the canvas, 0 to 255 per pixel.
struct MaskBuffer {
  IntRect area;
  std::vector<uint8_t> alpha;

  const uint8_t* Row(int y) const {
    return &alpha[static_cast<size_t>(y - area.y0) * static_cast<size_t>(area.Width())];
  }
  uint8_t* Row(int y) {
    return &alpha[static_cast<size_t>(y - area.y0) * static_cast<size_t>(area.Width())];
  }
};

}  // namespace vantrel::render
