/*
 * Moves rectangles into an area and turns a mask image into one-pixel-high runs.
 */
#include "core/window/geometry.h"

namespace vantrel {

PixelRect FitIntoArea(const PixelRect& rect, const PixelRect& area) {
  int dx = 0;
  int dy = 0;
  if (rect.right > area.right) dx = area.right - rect.right;
  if (rect.bottom > area.bottom) dy = area.bottom - rect.bottom;
  // Left and top are adjusted after right and bottom, so they win: {90,0,110,10} in {0,0,100,100}
  // moves to {80,0,100,10}, while a rectangle wider than the area ends at its left edge.
  if (rect.left + dx < area.left) dx = area.left - rect.left;
  if (rect.top + dy < area.top) dy = area.top - rect.top;
  return {rect.left + dx, rect.top + dy, rect.right + dx, rect.bottom + dy};
}

std::vector<PixelRect> MaskRuns(int width, int height, const std::vector<std::uint32_t>& pixels) {
  std::vector<PixelRect> runs;
  if (width <= 0 || height <= 0 ||
      pixels.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
    return runs;
  }
  const std::uint32_t cut = pixels[0];
  for (int y = 0; y < height; ++y) {
    const std::uint32_t* row = pixels.data() + static_cast<std::size_t>(y) * width;
    int x = 0;
    while (x < width) {
      while (x < width && row[x] == cut) ++x;
      const int start = x;
      while (x < width && row[x] != cut) ++x;
      // With cut colour 0, the row 0 5 5 0 5 gives runs from x 1 to 3 and from 4 to 5.
      if (x > start) runs.push_back({start, y, x, y + 1});
    }
  }
  return runs;
}

}  // namespace vantrel
