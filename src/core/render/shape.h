#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "core/swf/movie.h"

namespace vantrel::render {

using player::Matrix;
using player::Rect;

struct Point {
  double x = 0, y = 0;
};

// 0xAARRGGBB, not premultiplied, as movies store colours.
using Argb = uint32_t;

struct Bitmap;
class BitmapSurface;

enum class FillKind : uint8_t { Solid, Linear, Radial, Focal, Bitmap };
enum class Spread : uint8_t { Pad, Reflect, Repeat };

struct GradientStop {
  int ratio = 0;  // 0..255
  Argb color = 0;
};

struct Gradient {
  std::vector<GradientStop> stops;
  Spread spread = Spread::Pad;
  bool linearRgb = false;  // interpolate in linear light rather than in stored RGB
  double focal = 0;        // focal radial: -1..1 along the x axis of the gradient square
};

struct FillStyle {
  FillKind kind = FillKind::Solid;
  Argb color = 0xFF000000;
  Matrix matrix;  // gradient square or bitmap pixels (20 twips each) to shape space
  Gradient gradient;
  int bitmapId = -1;
  std::shared_ptr<const Bitmap> bitmap;  // set directly by the drawing methods
  // A BitmapData's pixels, drawn as they are when the shape is drawn.
  std::shared_ptr<const BitmapSurface> surface;
  bool repeat = true;
  bool smooth = true;
};

enum class Cap : uint8_t { Round, None, Square };
enum class Join : uint8_t { Round, Bevel, Miter };

struct LineStyle {
  double width = 20;  // twips; 0 is a hairline
  Argb color = 0xFF000000;
  bool hasFill = false;
  FillStyle fill;
  Cap startCap = Cap::Round, endCap = Cap::Round;
  Join join = Join::Round;
  double miterLimit = 3;
  bool noHScale = false, noVScale = false;
  bool noClose = false;
};

// One edge: straight to `to`, or a quadratic curve through `control`.
struct Segment {
  Point to;
  Point control;
  bool curve = false;
};

// Connected edges that share their styles; indexes into the group's style arrays, 0 for none.
struct Path {
  int fill0 = 0, fill1 = 0, line = 0;
  Point start;
  std::vector<Segment> segments;
};

// Styles and the paths that use them; a shape that brings new style arrays starts a new group,
// drawn over the groups before it.
struct StyleGroup {
  std::vector<FillStyle> fills;  // fill style k is fills[k - 1]
  std::vector<LineStyle> lines;
  std::vector<Path> paths;
};

struct Shape {
  Rect bounds;
  std::vector<StyleGroup> groups;
  bool nonZero = false;  // DefineShape4's winding rule flag; even-odd otherwise
};

}  // namespace vantrel::render
