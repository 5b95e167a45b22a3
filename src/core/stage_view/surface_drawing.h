#pragma once
#include "core/render/bitmap_surface.h"
#include "core/render/color.h"
#include "core/render/library.h"

namespace vantrel::player {
class Object;
}

namespace vantrel::render {

class DeviceFonts;

// What BitmapData.draw puts into the pixels: the source under the matrix (source pixels to
// bitmap pixels) and the colour transform, laid over what is there, within the rectangle.
struct SurfaceDrawing {
  Matrix matrix;
  ColorTransform colors;
  IntRect clip;
  bool smoothing = false;  // for a bitmap source
};

// A clip on its own: its content and children, its own place, colours and visibility left out.
void DrawClipInto(const player::Object* clip, const SurfaceDrawing& drawing,
                  CharacterLibrary& library, DeviceFonts* fonts, BitmapSurface& into);
// Another bitmap's pixels as they are now (it may be the same bitmap).
void DrawSurfaceInto(const BitmapSurface& source, const SurfaceDrawing& drawing,
                     BitmapSurface& into);

}  // namespace vantrel::render
