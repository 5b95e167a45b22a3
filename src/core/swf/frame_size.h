#pragma once
#include <array>
#include <cstdint>
#include <span>

namespace vantrel {

// The 17 bytes that follow the 8-byte SWF file header: enough for any frame-size rectangle.
using FrameRectBytes = std::array<std::uint8_t, 17>;

struct FrameRect {
  std::int32_t xMin = 0, xMax = 0, yMin = 0, yMax = 0;  // twips
};

// The rectangle's bytes from the start of a movie file. An uncompressed movie ("FWS" or anything
// else) gives the bytes at offset 8 as they are; a zlib-compressed one ("CWS") gives them from
// its unpacked body. Bytes the file does not have are zero.
FrameRectBytes HeaderRectBytes(std::span<const std::uint8_t> fileStart);

// A 5-bit field count n, then Xmin, Xmax, Ymin, Ymax as signed n-bit fields, most significant bit
// first.
FrameRect ReadFrameRect(const FrameRectBytes& bytes);

// Native movie size in whole pixels (20 twips each, truncated toward zero).
inline std::int32_t SwfFrameWidth(const FrameRect& rect) {
  return rect.xMax / 20;
}
inline std::int32_t SwfFrameHeight(const FrameRect& rect) {
  return rect.yMax / 20;
}

}  // namespace vantrel
