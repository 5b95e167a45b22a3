// The blend modes on single premultiplied pixels.
#include "core/render/blend.h"

#include <gtest/gtest.h>

namespace vantrel::render {
namespace {

// Colours are premultiplied ARGB. Over opaque red with grey 0x80: Multiply gives red 0x80;
// Difference gives |0x80 - 0xFF| = 0x7F in red and 0x80 in green and blue; Subtract takes source
// from destination and stops at 0. Invert ignores the source colour and inverts the destination;
// Erase keeps destination alpha times about one minus the source alpha.
TEST(BlendTest, EachModeMixesSourceAndDestination) {
  struct Case {
    Blend mode;
    uint32_t source, destination, expected;
  } cases[] = {
      {Blend::Normal, 0x80800000, 0x00000000, 0x80800000},
      {Blend::Layer, 0xFF00FF00, 0xFFFF0000, 0xFF00FF00},
      {Blend::Multiply, 0xFF808080, 0xFFFF0000, 0xFF800000},
      {Blend::Screen, 0xFF808080, 0xFFFF0000, 0xFFFF8080},
      {Blend::Lighten, 0xFF808080, 0xFFFF0000, 0xFFFF8080},
      {Blend::Darken, 0xFF808080, 0xFFFF0000, 0xFF800000},
      {Blend::Difference, 0xFF808080, 0xFFFF0000, 0xFF7F8080},
      {Blend::Add, 0xFF808080, 0xFFFF0000, 0xFFFF8080},
      {Blend::Subtract, 0xFF808080, 0xFFFF0000, 0xFF7F0000},
      {Blend::Invert, 0xFF123456, 0xFFFF0000, 0xFF00FFFF},
      {Blend::Alpha, 0x80000000, 0xFFFF0000, 0x80800000},  // the source's alpha, not its colour
      {Blend::Erase, 0x80000000, 0xFFFF0000, 0x7E7E0000},
      {Blend::Overlay, 0xFF808080, 0xFFFF0000, 0xFFFF0000},
      {Blend::Hardlight, 0xFF808080, 0xFFFF0000, 0xFFFF0101},
      // Where the destination is empty the source shows as it is.
      {Blend::Multiply, 0x80400000, 0x00000000, 0x80400000},
      {Blend::Difference, 0x80400000, 0x00000000, 0x80400000},
  };
  for (const Case& c : cases)
    EXPECT_EQ(BlendPixel(c.mode, c.source, c.destination), c.expected)
        << static_cast<int>(c.mode) << std::hex << " " << c.source << " " << c.destination;
}

}  // namespace
}  // namespace vantrel::render
