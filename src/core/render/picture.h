#pragma once
#include <memory>

#include "core/render/bitmap.h"
#include "core/render/shape.h"

namespace vantrel::render {

// A shape that shows the bitmap at its own size from the origin, one pixel a pixel.
std::shared_ptr<const Shape> PictureShape(std::shared_ptr<const Bitmap> bitmap);

// A rectangle of the given pixel size from the origin filled with the bitmap fill, whose matrix
// this sets to one pixel a pixel.
std::shared_ptr<const Shape> BitmapRectangleShape(FillStyle fill, int width, int height);

}  // namespace vantrel::render
