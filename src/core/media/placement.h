#pragma once
#include <string_view>

namespace vantrel {

// Where a control laid over the movie sits: pixels relative to the movie control's client area.
struct ControlBounds {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;

  bool operator==(const ControlBounds&) const = default;
};

// The placement by alignment words and percentages of the movie control's size: "l", "c", "r"
// and "t", "c", "b" (exactly, case-sensitive) move the control; any other word keeps its left or
// top. Width and height always become the percentages of the movie control's width and height,
// rounded to the nearest integer with halves to even; percentages outside 0 to 100 are used as
// they are.
ControlBounds PlaceByPercent(const ControlBounds& current, std::string_view horizontal,
                             std::string_view vertical, int widthPercent, int heightPercent,
                             int movieWidth, int movieHeight);

// x rounded to the nearest integer, halves to the even one.
int RoundHalfEven(long double x);

}  // namespace vantrel
