#include "core/media/placement.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

struct PlaceCase {
  const char* horizontal;
  const char* vertical;
  int widthPercent;
  int heightPercent;
  ControlBounds expected;
};

TEST(PlaceByPercent, AlignsAndSizesByTheMovieControl) {
  const ControlBounds current{7, 9, 10, 10};
  const PlaceCase cases[] = {
      // 400.5 rounds to 400, (801 - 400) / 2 = 200.5 rounds to 200.
      {"c", "c", 50, 50, {200, 150, 400, 300}},
      {"l", "t", 25, 10, {0, 0, 200, 60}},
      {"r", "b", 25, 10, {601, 540, 200, 60}},
      // Words other than the exact letters keep left and top; the size still changes.
      {"L", "x", 50, 50, {7, 9, 400, 300}},
      {"", "C", 100, 100, {7, 9, 801, 600}},
      // Percentages outside 0 to 100 are used unchanged.
      {"r", "b", 150, -10, {-401, 660, 1202, -60}},
  };
  for (const PlaceCase& c : cases) {
    EXPECT_EQ(PlaceByPercent(current, c.horizontal, c.vertical, c.widthPercent, c.heightPercent,
                             801, 600),
              c.expected)
        << c.horizontal << " " << c.vertical << " " << c.widthPercent << " " << c.heightPercent;
  }
}

TEST(RoundHalfEven, RoundsHalvesToTheEvenNeighbour) {
  EXPECT_EQ(RoundHalfEven(12.5L), 12);
  EXPECT_EQ(RoundHalfEven(13.5L), 14);
  EXPECT_EQ(RoundHalfEven(13.4L), 13);
  EXPECT_EQ(RoundHalfEven(13.6L), 14);
  EXPECT_EQ(RoundHalfEven(-2.5L), -2);
  EXPECT_EQ(RoundHalfEven(-3.5L), -4);
  EXPECT_EQ(RoundHalfEven(0.0L), 0);
}

}  // namespace
}  // namespace vantrel
