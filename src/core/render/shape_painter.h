#pragma once
#include <optional>

#include "core/render/canvas.h"
#include "core/render/color.h"
#include "core/render/library.h"
#include "core/render/paint.h"
#include "core/render/rasterizer.h"
#include "core/render/shape.h"

namespace vantrel::render {

// Where a shape goes: the canvas, under an optional mask, or a mask being built (coverage
// only, colours ignored). Drawing is clipped to `clip`.
struct Target {
  Canvas* canvas = nullptr;
  const MaskBuffer* mask = nullptr;
  MaskBuffer* building = nullptr;
  IntRect clip;
};

struct ShapeOptions {
  bool antiAlias = true;
  bool smoothBitmaps = true;
  double stageScale =
      0.05;  // device pixels per twip of the stage, for strokes that keep their width
  std::optional<Argb> fillColor;  // glyphs take their colour from the text
};

// Draws the shape's style groups in order, each one's fills and then its lines.
class ShapePainter {
 public:
  void Draw(const Shape& shape, const Matrix& toDevice, const ColorTransform& colors,
            CharacterLibrary* library, const ShapeOptions& options, const Target& target);

 private:
  void DrawFills(const StyleGroup& group, bool nonZero, const Matrix& toDevice,
                 const ColorTransform& colors, CharacterLibrary* library,
                 const ShapeOptions& options, const Target& target);
  void DrawLines(const StyleGroup& group, const Matrix& toDevice, const ColorTransform& colors,
                 CharacterLibrary* library, const ShapeOptions& options, const Target& target);

  Rasterizer rasterizer_;
  GradientTables gradients_;
  std::vector<std::unique_ptr<Paint>> paints_;  // by style number, for the group being drawn
  std::vector<uint32_t> scratch_;
};

}  // namespace vantrel::render
