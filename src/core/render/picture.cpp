#include "core/render/picture.h"

namespace vantrel::render {

std::shared_ptr<const Shape> PictureShape(std::shared_ptr<const Bitmap> bitmap) {
  constexpr double kTwips = 20;
  double width = bitmap->width * kTwips, height = bitmap->height * kTwips;
  FillStyle fill;
  fill.kind = FillKind::Bitmap;
  fill.bitmap = std::move(bitmap);
  fill.repeat = false;
  fill.matrix.scaleX = fill.matrix.scaleY = kTwips;
  Path outline;
  outline.fill1 = 1;
  for (Point corner : {Point{width, 0}, Point{width, height}, Point{0, height}, Point{0, 0}})
    outline.segments.push_back({corner, {}, false});
  auto shape = std::make_shared<Shape>();
  shape->bounds = {0, 0, width, height, true};
  shape->groups.push_back({{fill}, {}, {outline}});
  return shape;
}

}  // namespace vantrel::render
