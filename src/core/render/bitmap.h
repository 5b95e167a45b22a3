#pragma once
#include <cstdint>
#include <vector>

namespace vantrel::render {

// Premultiplied 0xAARRGGBB pixels, rows top to bottom without padding.
struct Bitmap {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
};

}  // namespace vantrel::render
