#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "core/image/raster.h"

namespace vantrel::image {

// The quality JPEG pictures are written with when none is asked for.
inline constexpr int kDefaultJpegQuality = 90;

// A JPEG file decoded to a kRgb24 picture. Throws Failure("JPEG image is not valid") for
// anything else (wrong magic, cut short, sizes the data cannot hold).
Raster ReadJpeg(std::span<const uint8_t> file);

// The encoder's quality for a requested one: the request is kept in one byte, then held to 1
// to 100 (300 gives 44, 150 gives 100, 0 gives 1).
int JpegQualityOf(int32_t requested);

// A baseline colour JPEG of the picture at quality 1 to 100. Throws Failure for an empty picture.
std::vector<uint8_t> WriteJpeg(const Raster& raster, int quality);

}  // namespace vantrel::image
