#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vantrel::image {

// How a picture's pixels were stored where it came from; conversions keep it unless told not to.
// kRgb32 has a fourth byte that is not alpha; kArgb32 carries an alpha channel.
enum class PixelFormat { kPalette8, kRgb24, kRgb32, kArgb32 };

// A picture in memory: 0xAARRGGBB pixels (not premultiplied), rows top to bottom. Pictures
// without an alpha channel hold 0xFF in the top byte.
struct Raster {
  int width = 0, height = 0;
  PixelFormat format = PixelFormat::kRgb24;
  std::vector<uint32_t> pixels;

  Raster() = default;
  Raster(int w, int h, PixelFormat f)
      : width(w),
        height(h),
        format(f),
        pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0) {}

  uint32_t& At(int x, int y) {
    return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                  static_cast<std::size_t>(x)];
  }
  uint32_t At(int x, int y) const {
    return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                  static_cast<std::size_t>(x)];
  }
};

// Pictures larger than this are refused before anything of their size is allocated.
inline constexpr int64_t kMaxRasterPixels = int64_t{1} << 26;

}  // namespace vantrel::image
