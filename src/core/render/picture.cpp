/*
 * Builds shapes that show a bitmap as a filled rectangle. PictureShape reads the bitmap's pixel
 * size and hands a bitmap fill to BitmapRectangleShape, which sets the fill to 20 twips per pixel
 * without repeating and outlines the rectangle with one path that uses fill style 1.
 */
#include "core/render/picture.h"

namespace vantrel::render {

std::shared_ptr<const Shape> BitmapRectangleShape(FillStyle fill, int pixelWidth,
                                                  int pixelHeight) {
  constexpr double kTwips = 20;
  double width = pixelWidth * kTwips, height = pixelHeight * kTwips;
  fill.kind = FillKind::Bitmap;
  fill.repeat = false;
  fill.matrix.scaleX = fill.matrix.scaleY = kTwips;
  Path outline;
  outline.fill1 = 1;
  // Four straight segments from the path's default start (0, 0) around the rectangle and back to
  // it.
  for (Point corner : {Point{width, 0}, Point{width, height}, Point{0, height}, Point{0, 0}})
    outline.segments.push_back({corner, {}, false});
  auto shape = std::make_shared<Shape>();
  shape->bounds = {0, 0, width, height, true};
  shape->groups.push_back({{fill}, {}, {outline}});
  return shape;
}

std::shared_ptr<const Shape> PictureShape(std::shared_ptr<const Bitmap> bitmap) {
  FillStyle fill;
  // The size is read before the pointer is moved into the fill, which leaves `bitmap` empty.
  int width = bitmap->width, height = bitmap->height;
  fill.bitmap = std::move(bitmap);
  return BitmapRectangleShape(std::move(fill), width, height);
}

}  // namespace vantrel::render
