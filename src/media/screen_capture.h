#pragma once
#include <windows.h>

#include "core/image/raster.h"

namespace vantrel {

// Whether windows drawn by the layered-window machinery (translucent ones) are copied too.
enum class LayeredWindows { kIncluded, kLeftOut };

// The screen's pixels in the rectangle (virtual-screen coordinates, not clipped to the screen).
// A width or height of 0 or less gives an empty picture. When the screen cannot be read the
// picture keeps its size, all black. Throws Failure for an area above the picture limit.
image::Raster CaptureScreenArea(int x, int y, int width, int height, LayeredWindows layered);

// The player's client area in screen coordinates.
RECT MovieArea(HWND player);

}  // namespace vantrel
