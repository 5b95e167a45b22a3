#pragma once
#include <cstdint>
#include <vector>

namespace vantrel {

// A rectangle of screen or window pixels: left and top inside, right and bottom just outside.
struct PixelRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;

  bool operator==(const PixelRect&) const = default;
};

// The rectangle moved, keeping its size, by the least shift that puts its right and bottom edges
// inside the area, then its left and top edges: a rectangle larger than the area ends at the
// area's left and top edges.
PixelRect FitIntoArea(const PixelRect& rect, const PixelRect& area);

// The shape of a mask image: for each row, the runs of pixels whose colour differs from the
// top-left pixel's, as rectangles one pixel high. `pixels` holds `width` × `height` colours row by
// row from the top. An empty image gives no runs.
std::vector<PixelRect> MaskRuns(int width, int height, const std::vector<std::uint32_t>& pixels);

}  // namespace vantrel
