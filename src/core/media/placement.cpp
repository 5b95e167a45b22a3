/*
 * Sizes and aligns a control over the movie by percentages of the movie's size, and rounds every
 * derived pixel value half to even through RoundHalfEven.
 */
#include "core/media/placement.h"

#include <cmath>

namespace vantrel {

int RoundHalfEven(long double x) {
  long double whole = std::floor(x);
  long double rest = x - whole;
  // Rounds up past the half, and at exactly the half only when the floor is odd: 2.5 stays 2, 3.5
  // becomes 4, and -2.5 (floor -3, odd) becomes -2.
  if (rest > 0.5L || (rest == 0.5L && std::fmod(whole, 2.0L) != 0)) whole += 1;
  return static_cast<int>(whole);
}

namespace {

// The share of the movie's size a percentage gives: the fraction first, then the product.
int Share(int percent, int size) {
  const long double fraction = static_cast<long double>(percent) / 100;
  return RoundHalfEven(fraction * size);
}

}  // namespace

ControlBounds PlaceByPercent(const ControlBounds& current, std::string_view horizontal,
                             std::string_view vertical, int widthPercent, int heightPercent,
                             int movieWidth, int movieHeight) {
  ControlBounds placed = current;
  placed.width = Share(widthPercent, movieWidth);
  placed.height = Share(heightPercent, movieHeight);
  if (horizontal == "l") {
    placed.left = 0;
  } else if (horizontal == "c") {
    // The half of the gap is rounded again. A movie 641 wide at 50% gives width 320 (320.5 rounds
    // to even), then left (641 - 320) / 2 = 160.5 becomes 160.
    placed.left = RoundHalfEven((movieWidth - placed.width) / 2.0L);
  } else if (horizontal == "r") {
    placed.left = movieWidth - placed.width;
  }
  if (vertical == "t") {
    placed.top = 0;
  } else if (vertical == "c") {
    placed.top = RoundHalfEven((movieHeight - placed.height) / 2.0L);
  } else if (vertical == "b") {
    placed.top = movieHeight - placed.height;
  }
  return placed;
}

}  // namespace vantrel
