#pragma once
#include "core/swf/movie.h"

namespace vantrel::player {

// The box around the rectangle's corners under the matrix, on whole twips as the player keeps
// positions. A rectangle without bounds stays without.
Rect TransformRect(const Rect& rect, const Matrix& matrix);
Rect UnionRect(const Rect& a, const Rect& b);
bool Contains(const Rect& rect, double x, double y);
bool Intersects(const Rect& a, const Rect& b);

// The matrix that applies inner first, then outer.
Matrix Multiply(const Matrix& outer, const Matrix& inner);
// False for a matrix that flattens everything (a scale of 0).
bool Invert(const Matrix& matrix, Matrix& inverse);

}  // namespace vantrel::player
