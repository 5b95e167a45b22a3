#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "core/image/raster.h"

namespace vantrel::image {

// A Windows bitmap file: the core and info headers (40, 108 or 124 bytes), 1, 4, 8, 16, 24 and
// 32 bits per pixel, uncompressed or with bit-field masks, bottom-up or top-down. 1 to 8 bits
// give kPalette8, 32 bits kArgb32 when the header names an alpha mask and kRgb32 otherwise, the
// rest kRgb24. Throws Failure("Bitmap image is not valid") for anything else,
// before allocating what the headers declare unless the file holds that many pixels.
Raster ReadBmp(std::span<const uint8_t> file);

// The picture as an uncompressed bottom-up bitmap file of 24 or 32 bits per pixel.
std::vector<uint8_t> WriteBmp(const Raster& raster, int bitsPerPixel);

}  // namespace vantrel::image
