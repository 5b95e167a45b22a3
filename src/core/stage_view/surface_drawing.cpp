#include "core/stage_view/surface_drawing.h"

#include "core/render/picture.h"
#include "core/render/shape_painter.h"
#include "core/stage_view/field_picture.h"
#include "core/stage_view/renderer.h"

namespace vantrel::render {
namespace {

constexpr double kTwips = 20;

// The drawing's matrix from twips, as shapes are drawn.
Matrix FromTwips(const Matrix& pixels) {
  Matrix m = pixels;
  m.scaleX /= kTwips;
  m.scaleY /= kTwips;
  m.rotate0 /= kTwips;
  m.rotate1 /= kTwips;
  return m;
}

// Runs draw on a canvas that holds the surface's pixels.
template <typename Draw>
void OnCanvas(BitmapSurface& into, Draw draw) {
  if (into.Disposed()) return;
  Bitmap& pixels = into.Pixels();
  Canvas canvas;
  canvas.width = pixels.width;
  canvas.height = pixels.height;
  canvas.pixels = std::move(pixels.pixels);
  draw(canvas);
  pixels.pixels = std::move(canvas.pixels);
}

}  // namespace

void DrawClipInto(const player::Object* clip, const SurfaceDrawing& drawing,
                  CharacterLibrary& library, DeviceFonts* fonts, BitmapSurface& into) {
  IntRect area = drawing.clip.Intersect(into.Area());
  if (area.Empty()) return;
  FieldPictures fields;
  std::vector<DrawStep> steps =
      ClipSteps(clip, FromTwips(drawing.matrix), drawing.colors, library, fields, fonts);
  ShapePainter painter;
  OnCanvas(into, [&](Canvas& canvas) { DrawSteps(steps, area, canvas, ShapeOptions{}, painter); });
}

void DrawSurfaceInto(const BitmapSurface& source, const SurfaceDrawing& drawing,
                     BitmapSurface& into) {
  IntRect area = drawing.clip.Intersect(into.Area());
  if (area.Empty() || source.Disposed()) return;
  // Taken before the target changes, so that a bitmap drawn into itself reads its old pixels.
  Shape picture = *PictureShape(source.Snapshot());
  picture.groups[0].fills[0].smooth = drawing.smoothing;
  ShapePainter painter;
  OnCanvas(into, [&](Canvas& canvas) {
    painter.Draw(picture, FromTwips(drawing.matrix), drawing.colors, nullptr, ShapeOptions{},
                 Target{&canvas, nullptr, nullptr, area});
  });
}

}  // namespace vantrel::render
