/*
 * Plane geometry on twip rectangles and affine matrices: boxes around transformed rectangles,
 * unions, point and overlap tests, composition and inversion. A Rect whose valid flag is false
 * stands for no bounds, and every rectangle function here either passes it through or treats it as
 * holding nothing.
 */
#include "core/swf/geometry.h"

#include <algorithm>
#include <cmath>

namespace vantrel::player {

Rect TransformRect(const Rect& rect, const Matrix& m) {
  if (!rect.valid) return rect;
  Rect out;
  const double xs[] = {rect.xMin, rect.xMax};
  const double ys[] = {rect.yMin, rect.yMax};
  for (double x : xs) {
    for (double y : ys) {
      // Each corner is mapped and then rounded to a whole twip. For example, scaleX 1.5 on x 3
      // gives 4.5, which std::round makes 5.
      double tx = std::round(m.scaleX * x + m.rotate1 * y + m.translateX);
      double ty = std::round(m.rotate0 * x + m.scaleY * y + m.translateY);
      if (!out.valid) {
        out = {tx, ty, tx, ty, true};
        continue;
      }
      out.xMin = std::min(out.xMin, tx);
      out.xMax = std::max(out.xMax, tx);
      out.yMin = std::min(out.yMin, ty);
      out.yMax = std::max(out.yMax, ty);
    }
  }
  return out;
}

Rect UnionRect(const Rect& a, const Rect& b) {
  // The invalid side adds nothing, so the union of two invalid rectangles stays invalid.
  if (!a.valid) return b;
  if (!b.valid) return a;
  return {std::min(a.xMin, b.xMin), std::min(a.yMin, b.yMin), std::max(a.xMax, b.xMax),
          std::max(a.yMax, b.yMax), true};
}

bool Contains(const Rect& rect, double x, double y) {
  return rect.valid && x >= rect.xMin && x <= rect.xMax && y >= rect.yMin && y <= rect.yMax;
}

bool Intersects(const Rect& a, const Rect& b) {
  return a.valid && b.valid && a.xMin <= b.xMax && b.xMin <= a.xMax && a.yMin <= b.yMax &&
         b.yMin <= a.yMax;
}

Matrix Multiply(const Matrix& outer, const Matrix& inner) {
  Matrix m;
  // Row-by-column product, with rotate0 as the y-from-x entry and rotate1 as the x-from-y entry,
  // the same roles TransformRect gives them.
  m.scaleX = outer.scaleX * inner.scaleX + outer.rotate1 * inner.rotate0;
  m.rotate1 = outer.scaleX * inner.rotate1 + outer.rotate1 * inner.scaleY;
  m.rotate0 = outer.rotate0 * inner.scaleX + outer.scaleY * inner.rotate0;
  m.scaleY = outer.rotate0 * inner.rotate1 + outer.scaleY * inner.scaleY;
  m.translateX =
      outer.scaleX * inner.translateX + outer.rotate1 * inner.translateY + outer.translateX;
  m.translateY =
      outer.rotate0 * inner.translateX + outer.scaleY * inner.translateY + outer.translateY;
  return m;
}

bool Invert(const Matrix& m, Matrix& inverse) {
  double det = m.scaleX * m.scaleY - m.rotate0 * m.rotate1;
  // A zero or non-finite determinant leaves inverse untouched and reports failure.
  if (det == 0 || !std::isfinite(det)) return false;
  inverse.scaleX = m.scaleY / det;
  inverse.rotate0 = -m.rotate0 / det;
  inverse.rotate1 = -m.rotate1 / det;
  inverse.scaleY = m.scaleX / det;
  inverse.translateX = (m.rotate1 * m.translateY - m.scaleY * m.translateX) / det;
  inverse.translateY = (m.rotate0 * m.translateX - m.scaleX * m.translateY) / det;
  return true;
}

}  // namespace vantrel::player
