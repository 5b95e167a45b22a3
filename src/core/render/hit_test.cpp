#include "core/render/hit_test.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>

#include "core/render/outline.h"

namespace vantrel::render {
namespace {

// Thinner lines are still hit within a pixel of their middle.
constexpr double kMinLineHalfWidth = 20;
// Paths are flattened in pixels, as the renderer sees them at 100%, not in twips, so that
// curves are not cut into twenty times more pieces than a pixel needs.
constexpr double kPixelsPerTwip = 1.0 / 20;
const Matrix kToPixels{kPixelsPerTwip, kPixelsPerTwip, 0, 0, 0, 0};

// Each fill's winding at the point: crossing an edge eastwards leaves the style on its west
// side and enters the one on its east, as the rasterizer counts it.
bool InFill(const StyleGroup& group, bool nonZero, Point point) {
  std::map<int, int> winding;
  Polyline line;
  for (const Path& path : group.paths) {
    if (path.fill0 == path.fill1) continue;
    line.points.clear();
    line.corners.clear();
    AppendFlattened(path, kToPixels, line);
    for (size_t i = 1; i < line.points.size(); ++i) {
      Point a = line.points[i - 1], b = line.points[i];
      if ((a.y <= point.y) == (b.y <= point.y)) continue;
      double x = a.x + (point.y - a.y) * (b.x - a.x) / (b.y - a.y);
      if (x >= point.x) continue;
      bool down = b.y > a.y;
      int west = down ? path.fill1 : path.fill0;
      int east = down ? path.fill0 : path.fill1;
      if (east) ++winding[east];
      if (west) --winding[west];
    }
  }
  for (const auto& [style, count] : winding)
    if (nonZero ? count != 0 : std::abs(count) % 2 == 1) return true;
  return false;
}

double DistanceToSegment(Point p, Point a, Point b) {
  double dx = b.x - a.x, dy = b.y - a.y;
  double length2 = dx * dx + dy * dy;
  double t =
      length2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / length2, 0.0, 1.0) : 0.0;
  return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

bool OnLine(const StyleGroup& group, Point point) {
  Polyline line;
  for (const Path& path : group.paths) {
    if (path.line <= 0 || static_cast<size_t>(path.line) > group.lines.size()) continue;
    double half =
        std::max(group.lines[static_cast<size_t>(path.line) - 1].width / 2, kMinLineHalfWidth) *
        kPixelsPerTwip;
    line.points.clear();
    line.corners.clear();
    AppendFlattened(path, kToPixels, line);
    for (size_t i = 1; i < line.points.size(); ++i)
      if (DistanceToSegment(point, line.points[i - 1], line.points[i]) <= half) return true;
  }
  return false;
}

}  // namespace

bool ShapeContains(const Shape& shape, Point point) {
  const Rect& b = shape.bounds;
  if (b.valid && (point.x < b.xMin || point.x > b.xMax || point.y < b.yMin || point.y > b.yMax))
    return false;
  Point pixel{point.x * kPixelsPerTwip, point.y * kPixelsPerTwip};
  for (const StyleGroup& group : shape.groups)
    if (InFill(group, shape.nonZero, pixel) || OnLine(group, pixel)) return true;
  return false;
}

}  // namespace vantrel::render
