#pragma once
#include <span>
#include <vector>

#include "core/render/rasterizer.h"
#include "core/render/shape.h"

namespace vantrel::render {

Point Transform(const Matrix& m, Point p);

// A path in device pixels: curves cut into lines short enough that no facet shows.
struct Polyline {
  std::vector<Point> points;
  std::vector<bool> corners;  // false where a point only joins two pieces of one curve
};

void AppendFlattened(const Path& path, const Matrix& toDevice, Polyline& out);

struct StrokeStyle {
  double width = 1;  // pixels
  Cap startCap = Cap::Round, endCap = Cap::Round;
  Join join = Join::Round;
  double miterLimit = 3;
};

// Adds the outline of the stroke to the rasterizer as polygons that all turn the same way, so
// that under the non-zero rule they make one region of the style.
void AddStroke(const Polyline& line, bool closed, const StrokeStyle& style, int styleIndex,
               Rasterizer& rasterizer);

}  // namespace vantrel::render
