#pragma once
#include "core/render/shape.h"

namespace vantrel::render {

// Whether a point in the shape's own twips lies in one of its fills, by the fill rule the
// renderer fills it with (holes miss), or on one of its lines.
bool ShapeContains(const Shape& shape, Point point);

}  // namespace vantrel::render
