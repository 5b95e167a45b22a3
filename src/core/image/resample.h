#pragma once
#include "core/image/raster.h"

namespace vantrel::image {

enum class ResampleFilter { kNearest = 1, kLinear = 2, kSpline = 3 };

// The whole source stretched onto a new width x height picture of 32 bits per pixel, opaque.
// Filter codes 1 nearest neighbour, 2 linear, 3 cubic B-spline; with any other code the picture
// has the size asked for and nothing drawn (all zeros). Throws Failure for a size above the
// picture limit; a size of 0 or less gives an empty picture.
Raster ResampleBitmap(const Raster& source, int width, int height, int filterCode);

}  // namespace vantrel::image
