/*
 * Checks that FitIntoArea shifts a rectangle into an area by the least move, and that MaskRuns
 * turns a pixel grid into rectangles of the pixels it keeps.
 */
#include "core/window/geometry.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

struct FitCase {
  PixelRect rect;
  PixelRect expected;
};

// When the rectangle is past the right and bottom, it moves left by 1100 - 1024 = 76 and up by 800
// - 768 = 32, keeping its size. When it is wider or taller than the area, the left or top edge is
// aligned first.
TEST(FitIntoArea, MovesByTheLeastShift) {
  const PixelRect area{0, 0, 1024, 768};
  const FitCase cases[] = {
      {{10, 20, 110, 220}, {10, 20, 110, 220}},         // inside: unchanged
      {{1000, 700, 1100, 800}, {924, 668, 1024, 768}},  // past right and bottom
      {{-50, -30, 50, 70}, {0, 0, 100, 100}},           // past left and top
      {{-3000, 100, -2900, 200}, {0, 100, 100, 200}},   // far off-screen to the left
      {{500, 100, 1700, 200}, {0, 100, 1200, 200}},     // wider than the area: left edge wins
      {{2000, 2000, 2100, 2900}, {924, 0, 1024, 900}},  // taller than the area: top edge wins
  };
  for (const FitCase& c : cases) {
    EXPECT_EQ(FitIntoArea(c.rect, area), c.expected)
        << c.rect.left << "," << c.rect.top << "," << c.rect.right << "," << c.rect.bottom;
  }
}

// Edges are measured against the area's own left edge, not against 0.
TEST(FitIntoArea, AreaAwayFromTheOrigin) {
  const PixelRect second{1024, 0, 2048, 768};
  EXPECT_EQ(FitIntoArea({10, 10, 110, 60}, second), (PixelRect{1024, 10, 1124, 60}));
  EXPECT_EQ(FitIntoArea({3000, 10, 3100, 60}, second), (PixelRect{1948, 10, 2048, 60}));
}

// Each kept stretch of a row becomes a one-row rectangle, with the right and bottom edges
// exclusive. For example, row 0 keeps columns 1 to 2, giving {1, 0, 3, 1}, and the fully cut row 2
// gives nothing.
TEST(MaskRuns, CutsThePixelsOfTheTopLeftColour) {
  constexpr std::uint32_t C = 0xFF00FF;  // cut
  constexpr std::uint32_t K = 0x000000;  // kept
  const std::vector<std::uint32_t> pixels = {
      C, K, K, C,  //
      K, K, K, K,  //
      C, C, C, C,  //
      K, C, K, C,  //
  };
  const std::vector<PixelRect> expected = {
      {1, 0, 3, 1},
      {0, 1, 4, 2},
      {0, 3, 1, 4},
      {2, 3, 3, 4},
  };
  EXPECT_EQ(MaskRuns(4, 4, pixels), expected);
}

// Fewer pixels than width times height give no runs, and a grid in the top-left colour alone is
// cut whole.
TEST(MaskRuns, NothingToBuildFrom) {
  EXPECT_TRUE(MaskRuns(0, 0, {}).empty());
  EXPECT_TRUE(MaskRuns(2, 2, {1, 2, 3}).empty()) << "fewer pixels than the size says";
  EXPECT_TRUE(MaskRuns(2, 1, {7, 7}).empty()) << "one colour: everything is cut";
}

}  // namespace
}  // namespace vantrel
