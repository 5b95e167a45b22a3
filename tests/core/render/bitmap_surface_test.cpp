// The pixels of BitmapData objects: storage, reading back through premultiplication, and the
// edits scripts make, at the edges of the bitmap.
#include "core/render/bitmap_surface.h"

#include <gtest/gtest.h>

namespace vantrel::render {
namespace {

// Each side must be 1 to 2880; a size outside that gives a surface that reports itself disposed
// with width 0, as 2881 on either side does while 2880 x 1 is kept.
TEST(BitmapSurfaceTest, SizesOutsideTheLimitsGiveNoPixels) {
  struct Case {
    int width, height;
    bool valid;
  } cases[] = {{1, 1, true},    {2880, 2880, true}, {0, 10, false},   {10, 0, false},
               {-5, 10, false}, {2881, 1, false},   {1, 2881, false}, {2880, 1, true}};
  for (const Case& c : cases) {
    BitmapSurface surface(c.width, c.height, true, 0xFF00FF00);
    EXPECT_EQ(!surface.Disposed(), c.valid) << c.width << "x" << c.height;
    EXPECT_EQ(surface.Width(), c.valid ? c.width : 0) << c.width << "x" << c.height;
  }
}

// Pixels are stored premultiplied, so a read gives the written colour multiplied by alpha and
// divided again. At alpha 1 a channel of 0x80 keeps one level and reads back as 0xFF; at alpha 0
// every channel is lost. A bitmap made without transparency stores every pixel opaque.
TEST(BitmapSurfaceTest, ColoursReadBackWithTheRoundingOfPremultipliedStorage) {
  struct Case {
    bool transparent;
    Argb written, read;
  } cases[] = {
      {true, 0xFF123456, 0xFF123456},  // opaque colours are kept exactly
      {true, 0x80FF0000, 0x80FF0000},  {true, 0x80808080, 0x80808080},
      {true, 0x0A123456, 0x0A1A334D},  // little alpha leaves few levels per channel
      {true, 0x01FFFFFF, 0x01FFFFFF},  {true, 0x01808080, 0x01FFFFFF},
      {true, 0x00FFFFFF, 0x00000000},   // no alpha, no colour
      {false, 0x00123456, 0xFF123456},  // an opaque bitmap ignores the alpha given
      {false, 0x80FF0000, 0xFFFF0000},
  };
  for (const Case& c : cases) {
    BitmapSurface surface(4, 4, c.transparent, 0);
    surface.SetPixel32(2, 3, c.written);
    EXPECT_EQ(surface.GetPixel32(2, 3), c.read) << std::hex << c.written;
  }
}

TEST(BitmapSurfaceTest, PointsOutsideReadZeroAndChangeNothing) {
  BitmapSurface surface(3, 2, true, 0xFF0000FF);
  // 1 << 30 lies far past the right edge; each write outside must be dropped and each read give 0.
  for (auto [x, y] : {std::pair{-1, 0}, {0, -1}, {3, 0}, {0, 2}, {1 << 30, 1}}) {
    surface.SetPixel32(x, y, 0xFFFF0000);
    surface.SetPixel(x, y, 0x00FF00);
    EXPECT_EQ(surface.GetPixel32(x, y), 0u) << x << "," << y;
  }
  // Every pixel still holds the fill, so no write outside the bitmap landed inside it.
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(surface.GetPixel32(x, y), 0xFF0000FFu);
}

TEST(BitmapSurfaceTest, SetPixelKeepsThePixelsAlpha) {
  // The fill has alpha 0x40, and SetPixel takes only RGB, so the pixel becomes 0x40FF00FF; on the
  // fully transparent bitmap the colour has no alpha to stay in and reads back as 0.
  BitmapSurface surface(2, 1, true, 0x40000000);
  surface.SetPixel(0, 0, 0xFF00FF);
  EXPECT_EQ(surface.GetPixel32(0, 0), 0x40FF00FFu);
  BitmapSurface clear(2, 1, true, 0);
  clear.SetPixel(0, 0, 0xFF00FF);
  EXPECT_EQ(clear.GetPixel32(0, 0), 0u);
}

TEST(BitmapSurfaceTest, FillRectIsCutToTheBitmap) {
  struct Case {
    IntRect rect;
    int filled;  // pixels of the 4 x 3 bitmap that took the colour
  } cases[] = {{{0, 0, 4, 3}, 12},    {{-2, -2, 2, 2}, 4}, {{3, 2, 10, 10}, 1},
               {{4, 0, 8, 3}, 0},     {{0, 0, 0, 3}, 0},   {{2, 2, 1, 1}, 0},  // negative size
               {{-9, -9, 99, 99}, 12}};
  // IntRect is x0, y0, x1, y1 with x1 and y1 exclusive: {-2, -2, 2, 2} covers pixels 0..1 both
  // ways, 4 of them, and {3, 2, 10, 10} only the corner (3, 2). The count uses exact equality,
  // which 0x80FF0000 survives through premultiplied storage.
  for (const Case& c : cases) {
    BitmapSurface surface(4, 3, true, 0);
    surface.FillRect(c.rect, 0x80FF0000);
    int filled = 0;
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 4; ++x) filled += surface.GetPixel32(x, y) == 0x80FF0000u;
    EXPECT_EQ(filled, c.filled) << c.rect.x0 << "," << c.rect.y0 << " " << c.rect.x1 << ","
                                << c.rect.y1;
  }
}

// A 4 x 4 source whose pixel (x, y) is 0xFF0000xy, copied into a 4 x 4 bitmap of 0xFF000000.
TEST(BitmapSurfaceTest, CopyPixelsIsCutToSourceAndDestination) {
  struct Case {
    IntRect from;
    int destX, destY;
    // The copied pixels of the destination as 0xxy, -1 where it kept its own.
    int expected[4][4];
  } cases[] = {
      {{0, 0, 2, 2},
       1,
       1,
       {{-1, -1, -1, -1}, {-1, 0x00, 0x10, -1}, {-1, 0x01, 0x11, -1}, {-1, -1, -1, -1}}},
      // The part of the rectangle outside the source is not copied; the rest keeps its place.
      {{-1, -1, 2, 2},
       0,
       0,
       {{-1, -1, -1, -1}, {-1, 0x00, 0x10, -1}, {-1, 0x01, 0x11, -1}, {-1, -1, -1, -1}}},
      // Past the destination's edges.
      {{0, 0, 4, 4},
       3,
       -3,
       {{-1, -1, -1, 0x03}, {-1, -1, -1, -1}, {-1, -1, -1, -1}, {-1, -1, -1, -1}}},
      {{2, 2, 1, 1},
       0,
       0,
       {{-1, -1, -1, -1}, {-1, -1, -1, -1}, {-1, -1, -1, -1}, {-1, -1, -1, -1}}},
  };
  BitmapSurface source(4, 4, true, 0);
  // Source pixel (x, y) holds x << 4 | y, so each copied pixel names where it came from: 0x10 is
  // source (1, 0).
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) source.SetPixel32(x, y, 0xFF000000u | (x << 4) | y);
  // With from at (-1, -1) and the destination point at (0, 0), source (0, 0) lands on (1, 1). In
  // the third case source row 3 lands on destination row 0 at x 3, hence 0x03 at [0][3].
  for (const Case& c : cases) {
    BitmapSurface dest(4, 4, true, 0xFF000000);
    dest.CopyPixels(source, c.from, c.destX, c.destY, nullptr, 0, 0, false);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x) {
        // expected is indexed [y][x]; -1 means the destination kept its 0xFF000000.
        uint32_t want = c.expected[y][x] < 0 ? 0xFF000000u : 0xFF000000u | c.expected[y][x];
        EXPECT_EQ(dest.GetPixel32(x, y), want)
            << "from " << c.from.x0 << "," << c.from.y0 << " pixel " << x << "," << y;
      }
  }
}

TEST(BitmapSurfaceTest, CopyPixelsWithinOneBitmapReadsThePixelsBeforeTheCopy) {
  BitmapSurface surface(4, 1, true, 0);
  for (int x = 0; x < 4; ++x) surface.SetPixel32(x, 0, 0xFF000000u | x);
  // Copying x 0..2 one pixel right: had the copy read pixels it had already overwritten, the row
  // would fill with pixel 0; instead pixel x ends with x - 1 and pixel 0 keeps its own.
  surface.CopyPixels(surface, {0, 0, 3, 1}, 1, 0, nullptr, 0, 0, false);
  for (int x = 0; x < 4; ++x) EXPECT_EQ(surface.GetPixel32(x, 0), 0xFF000000u | (x ? x - 1 : 0));
}

TEST(BitmapSurfaceTest, CopyPixelsReplacesOrMergesAlpha) {
  struct Case {
    bool transparentDest, merge, withAlphaBitmap;
    Argb expected;
  } cases[] = {
      // Source 0x80FF0000 onto 0xFF0000FF.
      {true, false, false, 0x80FF0000},
      {true, true, false, 0xFF80007F},
      // The alpha bitmap's alpha (0x80) multiplies the source's.
      {true, false, true, 0x40FF0000},
      {true, true, true, 0xFF4000BF},
      // An opaque bitmap has no alpha to replace: the source lies over it either way.
      {false, false, false, 0xFF80007F},
      {false, true, false, 0xFF80007F},
  };
  BitmapSurface source(1, 1, true, 0x80FF0000);
  BitmapSurface alpha(3, 3, true, 0);
  alpha.SetPixel32(2, 1, 0x80000000);
  // Merged, the premultiplied source 0x80800000 lies over opaque blue: red 0x80, blue 0xFF × (1 -
  // 0x80/0xFF) ≈ 0x7F, so 0xFF80007F. Through the alpha bitmap's 0x80 the source alpha falls to
  // 0x40 and blue keeps about 0xBF. Unmerged on a transparent bitmap the source replaces the
  // pixel, alpha included.
  for (const Case& c : cases) {
    BitmapSurface dest(1, 1, c.transparentDest, 0xFF0000FF);
    // The alpha point (2, 1) is the alpha pixel lined up with source (0, 0), the only one set to
    // 0x80.
    dest.CopyPixels(source, {0, 0, 1, 1}, 0, 0, c.withAlphaBitmap ? &alpha : nullptr, 2, 1,
                    c.merge);
    EXPECT_EQ(dest.GetPixel32(0, 0), c.expected)
        << c.transparentDest << c.merge << c.withAlphaBitmap;
  }
}

TEST(BitmapSurfaceTest, CopyPixelsOutsideTheAlphaBitmapCopiesNothing) {
  BitmapSurface source(2, 2, true, 0xFFFF0000);
  BitmapSurface alpha(1, 1, true, 0xFF000000);
  BitmapSurface dest(2, 2, true, 0);
  // The alpha bitmap holds only its pixel (0, 0), lined up with source (0, 0); source pixels
  // mapped past it copy nothing and the destination keeps 0 there.
  dest.CopyPixels(source, {0, 0, 2, 2}, 0, 0, &alpha, 0, 0, false);
  EXPECT_EQ(dest.GetPixel32(0, 0), 0xFFFF0000u);
  EXPECT_EQ(dest.GetPixel32(1, 0), 0u);
  EXPECT_EQ(dest.GetPixel32(1, 1), 0u);
}

TEST(BitmapSurfaceTest, SnapshotsAndClonesDoNotFollowLaterChanges) {
  BitmapSurface surface(2, 2, true, 0xFF112233);
  std::shared_ptr<const Bitmap> before = surface.Snapshot();
  std::shared_ptr<BitmapSurface> clone = surface.Clone();
  // Snapshot, Clone and Generation are all taken before the write; Generation must rise with it
  // while both copies keep the old colour.
  uint64_t generation = surface.Generation();
  surface.SetPixel32(0, 0, 0xFFFFFFFF);
  EXPECT_GT(surface.Generation(), generation);
  EXPECT_EQ(before->pixels[0], 0xFF112233u);
  EXPECT_EQ(clone->GetPixel32(0, 0), 0xFF112233u);
  EXPECT_EQ(surface.GetPixel32(0, 0), 0xFFFFFFFFu);
}

TEST(BitmapSurfaceTest, DisposedSurfaceHasNoPixels) {
  BitmapSurface surface(2, 2, true, 0xFF112233);
  BitmapSurface other(2, 2, true, 0);
  // After Dispose reads give 0, writes are ignored, and a disposed source copies nothing into
  // another surface.
  surface.Dispose();
  EXPECT_TRUE(surface.Disposed());
  EXPECT_EQ(surface.Current(), nullptr);
  EXPECT_EQ(surface.GetPixel32(0, 0), 0u);
  surface.SetPixel32(0, 0, 0xFFFFFFFF);
  surface.FillRect({0, 0, 2, 2}, 0xFFFFFFFF);
  other.CopyPixels(surface, {0, 0, 2, 2}, 0, 0, nullptr, 0, 0, false);
  EXPECT_EQ(other.GetPixel32(0, 0), 0u);
}

}  // namespace
}  // namespace vantrel::render
