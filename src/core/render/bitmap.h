#pragma once
#include <cstdint>
#include <vector>

namespace vantrel::render {

// Premultiplied 0xAARRGGBB pixels, rows top to bottom without padding.
struct Bitmap {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
  bool opaque = false;  // every pixel's alpha is 255 (false where that is not known)
};

}  // namespace vantrel::render
