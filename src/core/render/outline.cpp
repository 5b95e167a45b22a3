/*
 * Turns shape paths into device-space geometry for the rasterizer. AppendFlattened maps a path
 * through a matrix, cuts quadratic curves into line pieces and marks the true corners. AddStroke
 * widens such a polyline into quads, curve bands, joins and caps. Every polygon goes through
 * AddPolygon, which turns it to a positive signed area, so all pieces wind alike and overlap into
 * one region.
 */
#include "core/render/outline.h"

#include <algorithm>
#include <cmath>

namespace vantrel::render {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTolerance = 0.1;  // pixels a flattened curve may stray from the true one
constexpr int kMaxPieces = 512;

Point operator+(Point a, Point b) {
  return {a.x + b.x, a.y + b.y};
}
Point operator-(Point a, Point b) {
  return {a.x - b.x, a.y - b.y};
}
Point operator*(Point a, double s) {
  return {a.x * s, a.y * s};
}

double Length(Point p) {
  return std::sqrt(p.x * p.x + p.y * p.y);
}

double Cross(Point a, Point b) {
  return a.x * b.y - a.y * b.x;
}

void AddPolygon(std::vector<Point>& polygon, int style, Rasterizer& rasterizer) {
  if (polygon.size() < 3) return;
  // The shoelace sum gives twice the signed area. A negative sum means the points run the other
  // way, and reversing them makes every polygon wind in one direction. Fewer than three points
  // enclose nothing and are skipped.
  double area = 0;
  for (size_t i = 0; i < polygon.size(); ++i)
    area += Cross(polygon[i], polygon[(i + 1) % polygon.size()]);
  if (area < 0) std::reverse(polygon.begin(), polygon.end());
  for (size_t i = 0; i < polygon.size(); ++i)
    rasterizer.AddEdge(polygon[i], polygon[(i + 1) % polygon.size()], 0, style);
}

int CirclePieces(double radius) {
  // step is the half-angle at which an arc of this radius bulges kTolerance from its chord, so pi
  // / step pieces keep every chord within tolerance. Radius 10 gives acos(0.99), about 0.1415, and
  // 23 pieces. Tiny, NaN and infinite radii take 8.
  if (!(radius > 0.5) || !std::isfinite(radius)) return 8;
  double step = std::acos(std::max(-1.0, 1 - kTolerance / radius));
  return std::clamp(static_cast<int>(std::ceil(kPi / step)), 8, 256);
}

void AddDisc(Point centre, double radius, int style, Rasterizer& rasterizer) {
  int pieces = CirclePieces(radius);
  std::vector<Point> polygon;
  for (int i = 0; i < pieces; ++i) {
    double angle = 2 * kPi * i / pieces;
    polygon.push_back({centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle)});
  }
  AddPolygon(polygon, style, rasterizer);
}

// Gives a unit vector a quarter turn from the direction; a zero direction gives a zero offset
// instead of a division by zero.
Point Normal(Point direction) {
  double length = Length(direction);
  if (length == 0) return {0, 0};
  return {-direction.y / length, direction.x / length};
}

struct Stroker {
  const StrokeStyle& style;
  int index;
  Rasterizer& rasterizer;
  double half;

  void Segment(Point a, Point b) {
    Point n = Normal(b - a) * half;
    std::vector<Point> quad{a + n, b + n, b - n, a - n};
    AddPolygon(quad, index, rasterizer);
  }

  // A stretch of a curve, from its first point to its last, as one band whose sides are
  // offset along the bisector at each point between. False, with nothing added, where the
  // band would fold over on its inner side (a bend sharper than the width allows); the
  // segments are then stroked one by one.
  bool Band(std::span<const Point> points) {
    size_t last = points.size() - 1;
    std::vector<Point> sides(2 * points.size());
    for (size_t k = 0; k <= last; ++k) {
      Point offset;
      if (k == 0) {
        offset = Normal(points[1] - points[0]) * half;
      } else if (k == last) {
        offset = Normal(points[last] - points[last - 1]) * half;
      } else {
        Point in = Normal(points[k] - points[k - 1]), out = Normal(points[k + 1] - points[k]);
        // along is 1 plus the cosine between the two normals. Since |in + out| squared is 2 *
        // along, scaling by half / along puts each side half / cos(bend / 2) from the point: the
        // miter distance that keeps the band's width even.
        double along = 1 + in.x * out.x + in.y * out.y;
        if (along < 1) return false;  // a bend of 90 degrees or more
        offset = (in + out) * (half / along);
      }
      sides[k] = points[k] + offset;
      // The left side fills sides from the front and the right side from the back, so the array
      // walks down one side and back up the other as one closed outline.
      sides[sides.size() - 1 - k] = points[k] - offset;
    }
    for (size_t k = 0; k < last; ++k) {
      Point d = points[k + 1] - points[k];
      Point left = sides[k + 1] - sides[k];
      Point right = sides[sides.size() - 2 - k] - sides[sides.size() - 1 - k];
      // Each side edge must still run the same way as the centre segment it follows; an edge that
      // points backwards means the inner side crossed itself.
      if (left.x * d.x + left.y * d.y <= 0 || right.x * d.x + right.y * d.y <= 0) return false;
    }
    AddPolygon(sides, index, rasterizer);
    return true;
  }

  // The join between the segment into `at` (direction in) and the one out of it.
  void JoinAt(Point at, Point in, Point out, Join join) {
    double turn = Cross(in, out);
    double along = in.x * out.x + in.y * out.y;
    // A straight continuation needs no join; a full reversal falls through to the code below.
    if (turn == 0 && along >= 0) return;
    if (join == Join::Round) {
      AddDisc(at, half, index, rasterizer);
      return;
    }
    // The outer side is opposite the turn.
    double side = turn > 0 ? -1 : 1;
    Point a = at + Normal(in) * (half * side), b = at + Normal(out) * (half * side);
    if (join == Join::Miter) {
      Point bisector = Normal(in) + Normal(out);
      double cosHalf = Length(bisector) / 2;
      // bisector has length 2 * cos(turn / 2), so 1 / cosHalf is the miter length over half the
      // width. A 90 degree turn gives about 1.41, within the default limit of 3. Beyond the limit,
      // or where the bisector vanishes, the bevel triangle is drawn.
      if (cosHalf > 1e-9 && 1 / cosHalf <= style.miterLimit) {
        // Dividing by 2 * cosHalf squared places the tip half / cosHalf from the point along the
        // unit bisector.
        Point tip = at + bisector * (half * side / (2 * cosHalf * cosHalf));
        std::vector<Point> polygon{at, a, tip, b};
        AddPolygon(polygon, index, rasterizer);
        return;
      }
    }
    std::vector<Point> triangle{at, a, b};
    AddPolygon(triangle, index, rasterizer);
  }

  void Cap(Point end, Point outward, render::Cap cap) {
    if (cap == Cap::None) return;
    if (cap == Cap::Round) {
      AddDisc(end, half, index, rasterizer);
      return;
    }
    double length = Length(outward);
    if (length == 0) return;
    // A square cap extends the stroke half its width past the end, in the outward direction.
    Point d = outward * (half / length);
    Point n = Normal(outward) * half;
    std::vector<Point> quad{end + n, end + n + d, end - n + d, end - n};
    AddPolygon(quad, index, rasterizer);
  }
};

}  // namespace

Point Transform(const Matrix& m, Point p) {
  return {m.scaleX * p.x + m.rotate1 * p.y + m.translateX,
          m.rotate0 * p.x + m.scaleY * p.y + m.translateY};
}

void AppendFlattened(const Path& path, const Matrix& toDevice, Polyline& out) {
  Point from = Transform(toDevice, path.start);
  out.points.push_back(from);
  out.corners.push_back(true);
  for (const Segment& segment : path.segments) {
    Point to = Transform(toDevice, segment.to);
    if (segment.curve) {
      Point control = Transform(toDevice, segment.control);
      double deviation = Length(from - control * 2 + to) / 4;
      // The curve's midpoint lies deviation away from its chord's midpoint, and the error falls
      // with the square of the piece count. So n = ceil(sqrt(deviation / tolerance)): a 10 pixel
      // bulge gives 10 pieces.
      double wanted = std::ceil(std::sqrt(deviation / kTolerance));
      int pieces =
          std::isfinite(wanted) ? static_cast<int>(std::clamp(wanted, 1.0, double(kMaxPieces))) : 1;
      for (int i = 1; i < pieces; ++i) {
        double t = double(i) / pieces, u = 1 - t;
        out.points.push_back(from * (u * u) + control * (2 * u * t) + to * (t * t));
        out.corners.push_back(false);
      }
    }
    out.points.push_back(to);
    out.corners.push_back(true);
    from = to;
  }
}

void AddStroke(const Polyline& line, bool closed, const StrokeStyle& style, int styleIndex,
               Rasterizer& rasterizer) {
  // Repeated points make no direction; they are dropped.
  std::vector<Point> points;
  std::vector<bool> corners;
  for (size_t i = 0; i < line.points.size(); ++i) {
    if (!points.empty() && Length(line.points[i] - points.back()) < 1e-9) continue;
    points.push_back(line.points[i]);
    corners.push_back(line.corners[i]);
  }
  Stroker stroker{style, styleIndex, rasterizer, style.width / 2};
  if (points.empty()) return;
  if (points.size() == 1) {
    // A stroke of no length still shows its caps as a dot.
    if (style.startCap == Cap::Round) AddDisc(points[0], stroker.half, styleIndex, rasterizer);
    return;
  }
  // A closed path that ends where it started would give a zero-length closing segment. If two or
  // fewer points are left, the path is stroked as open.
  if (closed && Length(points.back() - points.front()) < 1e-6) points.pop_back();
  closed = closed && points.size() > 2;
  size_t count = points.size();
  size_t segments = closed ? count : count - 1;
  // Points inside a curve that a band already bends through need no join of their own.
  std::vector<bool> banded(count, false);
  for (size_t i = 0; i < segments;) {
    size_t end = i + 1;  // the stretch runs to the next corner
    while (end < segments && !corners[end]) ++end;
    // A single-segment stretch, or one wrapping past the last point of a closed line, is stroked
    // segment by segment. Otherwise the pieces between two corners are tried as one band: corners
    // at 0 and 3 give a band over points 0 to 3.
    if (end - i > 1 && end < count && stroker.Band(std::span(points).subspan(i, end - i + 1))) {
      std::fill(banded.begin() + static_cast<ptrdiff_t>(i) + 1,
                banded.begin() + static_cast<ptrdiff_t>(end), true);
    } else {
      for (size_t k = i; k < end; ++k) stroker.Segment(points[k], points[(k + 1) % count]);
    }
    i = end;
  }
  // Open lines skip their two end points, which get caps instead. Curve-interior points outside a
  // band get a bevel, so the separate pieces meet without gaps.
  for (size_t i = closed ? 0 : 1; i < (closed ? count : count - 1); ++i) {
    if (banded[i]) continue;
    Point previous = points[(i + count - 1) % count], next = points[(i + 1) % count];
    Join join = corners[i] ? style.join : Join::Bevel;
    stroker.JoinAt(points[i], points[i] - previous, next - points[i], join);
  }
  if (!closed) {
    // Both directions point away from the line, from the neighbouring point to the end.
    stroker.Cap(points.front(), points.front() - points[1], style.startCap);
    stroker.Cap(points.back(), points.back() - points[count - 2], style.endCap);
  }
}

}  // namespace vantrel::render
