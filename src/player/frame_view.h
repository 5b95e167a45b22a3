#pragma once
#include <windows.h>

#include "core/player/engine.h"
#include "core/render/canvas.h"
#include "core/stage_view/renderer.h"

namespace vantrel {

// The built-in player's picture of the movie: the renderer draws into a kept buffer of the
// window's client size, only where the frame changed, and the window is painted from it.
class FrameView {
 public:
  // Draws what changed since the last update and invalidates just those parts of the window.
  void Update(HWND window, const player::Engine& engine, COLORREF background);
  // Paints the part of the window that needs it (the paint's clipping) from the kept buffer.
  void Paint(HWND window, HDC dc, const player::Engine& engine, COLORREF background);

 private:
  render::Renderer renderer_;
  render::Canvas canvas_;
};

}  // namespace vantrel
