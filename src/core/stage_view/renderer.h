#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/player/engine.h"
#include "core/render/blend.h"
#include "core/render/canvas.h"
#include "core/render/library.h"
#include "core/render/shape_painter.h"
#include "core/stage_view/field_picture.h"

namespace vantrel::player {
class Object;
}

namespace vantrel::render {

// One step of drawing a frame: a shape or text to draw, a mask to start, to put to use or
// to end, or a group of steps drawn apart and blended into what lies beneath. Steps that compare
// equal draw the same pixels.
struct DrawStep {
  enum class Op : uint8_t { Shape, Text, BeginMask, UseMask, EndMask, BeginGroup, EndGroup };
  Op op = Op::Shape;
  std::shared_ptr<const Shape> shape;
  std::shared_ptr<const StaticText> text;
  CharacterLibrary* library = nullptr;
  Matrix toDevice;
  ColorTransform colors;
  IntRect bounds;  // the pixels it can touch; a mask's whole area for UseMask
  int mask = 0;    // UseMask and EndMask: which mask, by its UseMask step's index
  // The changes made so far to the BitmapData pixels its fills show: a step that draws a
  // changed bitmap differs from the last frame's.
  uint64_t surfaceChanges = 0;
  // EndGroup: how the group drawn since its BeginGroup meets what lies beneath.
  Blend blend = Blend::Normal;

  bool operator==(const DrawStep& other) const;
};

// Draws the glyphs of a text, each in its colour.
void DrawGlyphs(ShapePainter& painter, const StaticText& text, const Matrix& toDevice,
                const ColorTransform& colors, CharacterLibrary* library, ShapeOptions options,
                const Target& target);

// The steps that draw one clip on its own (its content and children, not its own place,
// colours or visibility) under toDevice, as BitmapData.draw shows it.
std::vector<DrawStep> ClipSteps(const player::Object* clip, const Matrix& toDevice,
                                const ColorTransform& colors, CharacterLibrary& library,
                                FieldPictures& fields, DeviceFonts* fonts);

// Draws the steps over what the canvas holds, within the area.
void DrawSteps(const std::vector<DrawStep>& steps, const IntRect& area, Canvas& canvas,
               const ShapeOptions& options, ShapePainter& painter);

// Draws the engine's display list into a canvas of the display's size, through the stage
// layout, on the background colour. It keeps the steps of the last frame and redraws only the
// rectangles where they differ.
class Renderer {
 public:
  // Brings the canvas up to date with the frame and returns the rectangles it redrew; none when
  // nothing changed. A new canvas size or background redraws everything.
  std::vector<IntRect> Render(const player::Engine& engine, Canvas& canvas, uint32_t backgroundRgb);
  // The next Render redraws the whole canvas.
  void Invalidate() {
    steps_.clear();
    valid_ = false;
  }
  // Characters that could not be decoded, one line each.
  std::vector<std::string> Problems() const;

 private:
  std::vector<DrawStep> BuildSteps(const player::Engine& engine, int width, int height);
  std::vector<IntRect> DirtyRects(const std::vector<DrawStep>& steps) const;
  void Draw(const std::vector<DrawStep>& steps, const IntRect& area, Canvas& canvas);
  CharacterLibrary& LibraryFor(const std::shared_ptr<const player::Movie>& movie);

  std::map<const player::Movie*, std::unique_ptr<CharacterLibrary>> libraries_;
  std::vector<DrawStep> steps_;
  bool valid_ = false;
  int width_ = 0, height_ = 0;
  uint32_t background_ = 0;
  player::Quality quality_ = player::Quality::High;
  double stageScale_ = 0.05;
  ShapePainter painter_;
  FieldPictures fields_;
};

}  // namespace vantrel::render
