// The renderer draws test movies made by the test-side tag writer; single pixels are checked.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "render_fixture.h"

namespace vantrel::render::testing {
namespace {

// SWF tag codes for the tags these movies use.
constexpr int kDefineSprite = 39, kDefineShape3 = 32, kDefineShape4 = 83, kPlaceObject2 = 26,
              kLossless2 = 36;
constexpr uint32_t kWhite = 0xFFFFFFFF, kRed = 0xFFFF0000, kBlue = 0xFF0000FF, kGreen = 0xFF00FF00,
                   kBlack = 0xFF000000;

// A rectangle from 100,100 to 300,200 pixels filled with the style, at depth 1.
player::testing::Movie FilledRect(const Bytes& fill,
                                  std::vector<std::pair<int, Bytes>> before = {}) {
  Records records;
  // Coordinates are in twips, 20 to a pixel, so this spans pixels 100..300 across and 100..200
  // down. fill1 is style 1.
  records.Rect(2000, 2000, 6000, 4000, 0, 1);
  before.push_back({kDefineShape3, ShapeTag(kDefineShape3, 1, {fill}, {}, records)});
  // A default placement, which the FilledRect comment puts at depth 1.
  before.push_back({kPlaceObject2, PlaceTag({})});
  return MovieWith(before);
}

// A 2 x 2 bitmap: red, green on top; blue, white below.
std::pair<int, Bytes> Checker() {
  // Bitmap id 9; texels are listed row by row.
  return {kLossless2, LosslessTag(9, 2, 2, {kRed, kGreen, kBlue, kWhite})};
}

struct Probe {
  int x, y;
  uint32_t color;
};

struct FillCase {
  const char* name;
  Bytes fill;
  std::vector<Probe> probes;
};

TEST(RendererFills, EachFillKindPaintsItsColours) {
  // SWF gradients span 32768 units. Scaled by 4000/32768, they cover 4000 twips (200 pixels),
  // centred at 4000,3000 twips (200,150 pixels), so the ramp runs from x 100 to 300.
  Mat across{4000.0 / 32768, 0, 0, 4000.0 / 32768, 4000, 3000};  // gradient square over 100..300
  // The radius of 16384 units becomes 2000 twips, which is 100 pixels.
  Mat round{2000.0 / 16384, 0, 0, 2000.0 / 16384, 4000, 3000};   // radius 100 around 200,150
  // One span is 1000 twips (50 pixels) centred at 125 pixels, so it runs 100..150 and the spread
  // mode decides what lies past it.
  Mat narrow{1000.0 / 32768, 0, 0, 1000.0 / 32768, 2500, 3000};  // 50 pixels from 100
  // 400 twips per texel is 20 pixels, starting at 100,100, so the 2 x 2 bitmap covers 100..140.
  Mat texels{400, 0, 0, 400, 2000, 2000};                        // 20 pixels a texel from 100,100
  std::vector<Stop> redToBlue{{0, kRed}, {255, kBlue}};
  // Fill codes follow SWF: 0x10 linear, 0x12 radial, 0x13 focal, 0x41 clipped smoothed, 0x42
  // repeating unsmoothed, 0x43 clipped unsmoothed. In the cases, half-alpha red over white leaves
  // green and blue near 127. Repeat matches 151 to 101 and reflect mirrors 101 to 199. Clipped
  // fills stretch the edge texels, so 170,105 stays green and 170,170 stays white. Repeating wraps
  // 145 back to texel 0, and smoothing blends red and green at 120.
  std::vector<FillCase> cases = {
      {"solid", SolidFill(kRed), {{150, 150, kRed}, {50, 50, kWhite}, {310, 150, kWhite}}},
      {"solid half alpha", SolidFill(0x80FF0000), {{150, 150, 0xFFFF7F7F}}},
      {"linear",
       GradientFill(0x10, across, redToBlue),
       {{100, 150, 0xFFFE0001}, {299, 150, 0xFF0100FE}, {200, 150, 0xFF80007F}}},
      {"radial", GradientFill(0x12, round, redToBlue), {{200, 150, kRed}, {295, 150, 0xFF0D00F2}}},
      {"focal",
       GradientFill(0x13, round, redToBlue, 0, 0.5),
       {{250, 150, kRed}, {150, 150, 0xFF5500AA}}},
      {"repeat",
       GradientFill(0x10, narrow, redToBlue, 2),
       {{101, 150, 0xFFFA0005}, {151, 150, 0xFFFA0005}}},
      {"reflect",
       GradientFill(0x10, narrow, redToBlue, 1),
       {{101, 150, 0xFFFA0005}, {199, 150, 0xFFFA0005}}},
      {"bitmap clipped",
       BitmapFill(0x43, 9, texels),
       {{105, 105, kRed},
        {125, 105, kGreen},
        {105, 125, kBlue},
        {170, 105, kGreen},
        {170, 170, kWhite}}},
      {"bitmap repeating",
       BitmapFill(0x42, 9, texels),
       {{145, 105, kRed}, {165, 105, kGreen}, {145, 125, kBlue}}},
      {"bitmap smoothed", BitmapFill(0x41, 9, texels), {{105, 105, kRed}, {120, 105, 0xFF798600}}},
  };
  for (const FillCase& c : cases) {
    // The checker is defined before the shape, so bitmap fills can refer to id 9. Gradient and
    // solid fills ignore it.
    Stage stage(FilledRect(c.fill, {Checker()}));
    stage.Draw();
    for (const Probe& p : c.probes)
      EXPECT_TRUE(Near(stage.At(p.x, p.y), p.color, 4)) << c.name << " at " << p.x << "," << p.y;
  }
}

// Two styles meeting along an edge through the middle of pixels share those pixels without
// letting the background through.
TEST(RendererEdges, StylesMeetingAlongAnEdgeLeaveNoSeam) {
  Records records;
  // x 2010 twips is 100.5 pixels, so the shared edge splits pixel column 100 between the two
  // styles.
  records.Move(2010, 2000, 2, 1, 0).Line(2010, 4000);  // red on the left, blue on the right
  records.Move(1000, 2000, 0, 1, 0).Line(2010, 2000);
  records.Move(2010, 4000, 0, 1, 0).Line(1000, 4000).Line(1000, 2000);
  records.Move(2010, 2000, 2, 0, 0).Line(3000, 2000).Line(3000, 4000).Line(2010, 4000);
  Stage stage(
      MovieWith({{kDefineShape3,
                  ShapeTag(kDefineShape3, 1, {SolidFill(kRed), SolidFill(kBlue)}, {}, records)},
                 {kPlaceObject2, PlaceTag({})}}));
  stage.Draw();
  uint32_t shared = stage.At(100, 150);
  // White would push green up, so green near zero shows the two halves covered the whole pixel.
  // Red 0x80 with blue 0x7F is then the even mix.
  EXPECT_LE((shared >> 8) & 0xFF, 3u) << std::hex << shared;  // no white showing through
  EXPECT_TRUE(Near(shared, 0xFF80007F, 4));
  EXPECT_TRUE(Near(stage.At(90, 150), kRed));
  EXPECT_TRUE(Near(stage.At(110, 150), kBlue));
}

struct EdgeCase {
  const char* name;
  int code;
  uint8_t shape4Flags;
  std::function<void(Records&)> edges;
  std::vector<Probe> probes;
};

// Straight and curved edges, and where a style's own paths overlap, the two winding rules.
TEST(RendererEdges, EachEdgeKindBoundsItsFill) {
  // The DefineShape4 flag bit that selects non-zero winding instead of even-odd.
  constexpr uint8_t kNonZero = 0x04;
  auto overlapping = [](Records& r) {
    // Both rectangles wind the same way, so the overlap 200..300 has winding 2. Even-odd leaves it
    // empty; non-zero fills it.
    r.Rect(2000, 2000, 6000, 6000, 0, 1);  // 100..300 and 200..400 pixels, the same way round
    r.Rect(4000, 4000, 8000, 8000, 0, 1);
  };
  std::vector<EdgeCase> cases = {
      {"straight",
       kDefineShape3,
       0,
       [](Records& r) { r.Rect(2000, 2000, 6000, 4000, 0, 1); },
       {{101, 101, kRed}, {298, 198, kRed}, {99, 150, kWhite}, {200, 201, kWhite}}},
      {"curved: the top bulges up to y = 50 between 100 and 300",
       kDefineShape3,
       0,
       [](Records& r) {
         // For a quadratic curve the top point is at t = 0.5: 0.25·2000 + 0.5·0 + 0.25·2000 = 1000
         // twips, which is y 50 pixels.
         r.Move(2000, 2000, 0, 1, 0).Curve(4000, 0, 6000, 2000).Line(6000, 4000).Line(2000, 4000);
         r.Line(2000, 2000);
       },
       {{200, 55, kRed}, {200, 45, kWhite}, {110, 95, kRed}, {110, 85, kWhite}}},
      {"fill on the left of travel (fill0)",
       kDefineShape3,
       0,
       [](Records& r) { r.Rect(2000, 4000, 6000, 2000, 1, 0); },
       {{150, 150, kRed}, {310, 150, kWhite}}},
      {"even-odd: the overlap is a hole",
       kDefineShape3,
       0,
       overlapping,
       {{150, 150, kRed}, {250, 250, kWhite}, {350, 350, kRed}}},
      {"non-zero (DefineShape4 flag): the overlap is filled",
       kDefineShape4,
       kNonZero,
       overlapping,
       {{150, 150, kRed}, {250, 250, kRed}, {350, 350, kRed}, {350, 150, kWhite}}},
  };
  for (const EdgeCase& c : cases) {
    Records records;
    c.edges(records);
    Stage stage(
        MovieWith({{c.code, ShapeTag(c.code, 1, {SolidFill(kRed)}, {}, records, {}, c.shape4Flags)},
                   {kPlaceObject2, PlaceTag({})}}));
    // Exact equality is used because each probe lies at least a pixel from any edge, where
    // anti-aliasing cannot tint it.
    stage.Draw();
    for (const Probe& p : c.probes)
      EXPECT_EQ(stage.At(p.x, p.y), p.color) << c.name << " at " << p.x << "," << p.y;
  }
}

struct StrokeCase {
  const char* name;
  int cap, join;
  Probe probe;
};

// A 20-pixel line from 100,100 right to 200,100, then down to 200,200.
TEST(RendererStrokes, CapsAndJoinsShapeTheEndsAndCorners) {
  constexpr uint32_t kInk = 0xFF000000;
  std::vector<StrokeCase> cases = {
      {"round cap reaches past the end", 0, 0, {95, 100, kInk}},
      {"round cap is round", 0, 0, {92, 92, kWhite}},
      {"no cap stops at the end", 1, 0, {95, 100, kWhite}},
      {"square cap reaches the corner", 2, 0, {92, 92, kInk}},
      {"miter join fills the corner", 1, 2, {208, 92, kInk}},
      {"round join rounds it", 1, 0, {208, 92, kWhite}},
      {"round join covers near the corner", 1, 0, {206, 94, kInk}},
      {"bevel join cuts the corner", 1, 1, {208, 92, kWhite}},
      {"bevel join keeps its inner part", 1, 1, {202, 95, kInk}},
  };
  for (const StrokeCase& c : cases) {
    Records records;
    // Line4 width 400 twips gives a half width of 10 pixels. Caps are 0 round, 1 none, 2 square;
    // joins are 0 round, 1 bevel, 2 miter. 92,92 is about 11.3 pixels from the start point:
    // outside a round cap, inside a square one. 208,92 is about 11.3 from the corner, beyond a
    // round join. The bevel keeps points where (x − 200) + (100 − y) ≤ 10, so 202,95 gives 7 and
    // stays ink while 208,92 gives 16 and is cut.
    records.Move(2000, 2000, 0, 0, 1).Line(4000, 2000).Line(4000, 4000);
    Stage stage(
        MovieWith({{kDefineShape4,
                    ShapeTag(kDefineShape4, 1, {}, {Line4(400, kInk, c.cap, c.join, 10)}, records)},
                   {kPlaceObject2, PlaceTag({})}}));
    stage.Draw();
    EXPECT_TRUE(Near(stage.At(c.probe.x, c.probe.y), c.probe.color, 8)) << c.name;
  }
}

struct CurvedStrokeCase {
  const char* name;
  Point from, control, to;  // pixels
  double width;             // pixels
  double margin;            // pixels about the stroke's side left unchecked
};

// A curve's stroke keeps its width all along, also where the curve bends more tightly than
// the stroke is wide: every pixel well within half the width of the curve is ink, every pixel
// well beyond it is background (the ends have no caps and are left out).
TEST(RendererStrokes, CurvedStrokesKeepTheirWidth) {
  constexpr uint32_t kInk = 0xFF000000;
  std::vector<CurvedStrokeCase> cases = {
      {"20 pixels wide over an arch", {100, 300}, {200, 100}, {300, 300}, 20, 1.5},
      // Bends this tight cut corners of a pixel or two off a stroke this wide.
      {"60 pixels wide over a spike 20 pixels across", {100, 100}, {110, 0}, {120, 100}, 60, 3},
  };
  for (const CurvedStrokeCase& c : cases) {
    // Pixels to twips, 20 to a pixel.
    auto twips = [](double v) { return static_cast<int32_t>(v * 20); };
    Records records;
    records.Move(twips(c.from.x), twips(c.from.y), 0, 0, 1)
        .Curve(twips(c.control.x), twips(c.control.y), twips(c.to.x), twips(c.to.y));
    Stage stage(
        MovieWith({{kDefineShape4,
                    ShapeTag(kDefineShape4, 1, {},
                             {Line4(static_cast<uint16_t>(c.width * 20), kInk, 1, 0)}, records)},
                   {kPlaceObject2, PlaceTag({})}}));
    stage.Draw();
    constexpr int kSamples = 400;
    std::vector<Point> curve;
    // Samples 401 points of B(t) = u²·from + 2ut·control + t²·to, the quadratic Bézier the shape
    // records describe.
    for (int i = 0; i <= kSamples; ++i) {
      double t = double(i) / kSamples, u = 1 - t;
      curve.push_back({u * u * c.from.x + 2 * u * t * c.control.x + t * t * c.to.x,
                       u * u * c.from.y + 2 * u * t * c.control.y + t * t * c.to.y});
    }
    // A quadratic curve stays within the bounding box of its three points. Padding that box by
    // half the width plus 2 pixels encloses the whole stroke; it is then clipped to the 550 x 400
    // stage.
    double reach = c.width / 2 + 2;
    auto [left, right] = std::minmax({c.from.x, c.control.x, c.to.x});
    auto [top, bottom] = std::minmax({c.from.y, c.control.y, c.to.y});
    int checked = 0;
    for (int y = std::max(0, int(top - reach)); y < std::min(400, int(bottom + reach)); ++y)
      for (int x = std::max(0, int(left - reach)); x < std::min(550, int(right + reach)); ++x) {
        // Squared distance from the pixel centre to the nearest sample; the square root is taken
        // once, after the search.
        double best = 1e9;
        for (const Point& p : curve)
          best =
              std::min(best, (x + 0.5 - p.x) * (x + 0.5 - p.x) + (y + 0.5 - p.y) * (y + 0.5 - p.y));
        double distance = std::sqrt(best), half = c.width / 2;
        auto nearEnd = [&](Point end) {
          return std::hypot(x + 0.5 - end.x, y + 0.5 - end.y) < half + c.margin;
        };
        // Skips pixels near either capless end, and pixels within the margin of the stroke's side,
        // where anti-aliasing gives grey.
        if (nearEnd(c.from) || nearEnd(c.to) || std::fabs(distance - half) < c.margin) continue;
        uint32_t expected = distance < half ? kInk : kWhite;
        ++checked;
        if (stage.At(x, y) != expected) {
          ADD_FAILURE() << c.name << ": pixel " << x << "," << y << " at " << distance
                        << " from the curve is " << std::hex << stage.At(x, y);
          // Leaves only this row's x loop, so each row reports at most one failure.
          break;
        }
      }
    // Guards against a scan that, clipped or skipped too much, checked almost nothing.
    EXPECT_GT(checked, 1000) << c.name;
  }
}

TEST(RendererStrokes, HairlinesStayOnePixelWideAtAnyScale) {
  Records records;
  // Line3 with width 0 makes a hairline.
  records.Move(0, 21000, 0, 0, 1).Line(20000, 21000);
  Placement small;
  // Scaled by 0.01, the line runs x 0..200 and y 210 twips, then shifts by 2000. That gives pixels
  // 100..110 along row 110.5.
  small.matrix = {0.01, 0, 0, 0.01, 2000, 2000};  // the line runs through the middle of row 110
  Stage stage(
      MovieWith({{kDefineShape3, ShapeTag(kDefineShape3, 1, {}, {Line3(0, 0xFF000000)}, records)},
                 {kPlaceObject2, PlaceTag(small)}}));
  stage.Draw();
  // Blue below 64 means dark; a hairline thinned by the scale would come out pale.
  EXPECT_LT(stage.At(105, 110) & 0xFF, 64u);  // dark where the line is
  EXPECT_TRUE(Near(stage.At(105, 104), kWhite));
}

TEST(RendererBitmaps, AQuarterTurnTurnsTheTexels) {
  // Texel (u, v) lands at x = 300 - 20 v, y = 100 + 20 u.
  Mat turned{0, 400, -400, 0, 6000, 2000};
  Records records;
  // Pixels 280..300 across and 100..140 down. Texel u 0 (red) maps to y 100..120 and u 1 (blue) to
  // 120..140.
  records.Rect(5600, 2000, 6000, 2800, 0, 1);
  Stage stage(MovieWith(
      {{kLossless2, LosslessTag(9, 2, 1, {kRed, kBlue})},
       {kDefineShape3, ShapeTag(kDefineShape3, 1, {BitmapFill(0x43, 9, turned)}, {}, records)},
       {kPlaceObject2, PlaceTag({})}}));
  stage.Draw();
  EXPECT_TRUE(Near(stage.At(290, 110), kRed));
  EXPECT_TRUE(Near(stage.At(290, 130), kBlue));
}

// A full-height bar from y 0 to 400 pixels; x0 and x1 are in twips.
Bytes Square(uint16_t id, int32_t x0, int32_t x1, uint32_t color) {
  Records records;
  records.Rect(x0, 0, x1, 8000, 0, 1);
  return ShapeTag(kDefineShape3, id, {SolidFill(color)}, {}, records);
}

TEST(RendererMasks, NestedClipLayersShowOnlyWhereBothCover) {
  Placement outer, inner, content;
  // The outer mask covers x 0..300 and the inner mask 200..550. Both clip depths reach the red bar
  // at depth 3, so red may show only in 200..300.
  outer = {1, 1};
  outer.clipDepth = 3;
  inner = {2, 2};
  inner.clipDepth = 3;
  content = {3, 3};
  Stage stage(MovieWith({{kDefineShape3, Square(1, 0, 6000, kGreen)},
                         {kDefineShape3, Square(2, 4000, 11000, kGreen)},
                         {kDefineShape3, Square(3, 0, 11000, kRed)},
                         {kPlaceObject2, PlaceTag(outer)},
                         {kPlaceObject2, PlaceTag(inner)},
                         {kPlaceObject2, PlaceTag(content)}}));
  stage.Draw();
  EXPECT_TRUE(Near(stage.At(100, 50), kWhite));
  EXPECT_TRUE(Near(stage.At(250, 50), kRed));
  EXPECT_TRUE(Near(stage.At(400, 50), kWhite));
}

TEST(RendererColors, TransformsNestDownTheClipTree) {
  // A white square under a colour transform that halves red, in a clip that adds 64 to red.
  Placement child{1, 1};
  child.hasColors = true;
  // A multiplier of 128 in 8.8 fixed point halves red.
  child.mul[0] = 128;
  Placement parent{1, 5};
  parent.hasColors = true;
  parent.add[0] = 64;
  parent.add[1] = -64;
  Stage stage(MovieWith({{kDefineShape3, Square(1, 2000, 4000, kWhite)},
                         {kDefineSprite, SpriteTag(5, child)},
                         {kPlaceObject2, PlaceTag(parent)}}));
  stage.Draw();
  // Red is 255·0.5 + 64 ≈ 0xC0 and green is 255 − 64 = 0xBF; blue and alpha stay 0xFF. This works
  // only if the child's transform applies before the parent's.
  EXPECT_TRUE(Near(stage.At(150, 50), 0xFFC0BFFF));
}

struct ScaleCase {
  const char* mode;
  Probe inside, outside;
};

TEST(RendererStage, ScaleModesPlaceTheMovieInTheDisplay) {
  // The movie's top-left 100 x 100 pixels are red; the display is twice as wide as the movie.
  std::vector<ScaleCase> cases = {
      {"showAll", {300, 50, kRed}, {250, 50, kWhite}},
      {"exactFit", {190, 50, kRed}, {210, 50, kWhite}},
      {"noScale", {280, 50, kRed}, {380, 50, kWhite}},
  };
  for (const ScaleCase& c : cases) {
    Records records;
    records.Rect(0, 0, 2000, 2000, 0, 1);
    Stage stage(
        MovieWith({{kDefineShape3, ShapeTag(kDefineShape3, 1, {SolidFill(kRed)}, {}, records)},
                   {kPlaceObject2, PlaceTag({})}}),
        1100, 400);
    // The 550-wide movie sits in a 1100-wide display. showAll and noScale both keep scale 1
    // centred at x 275, so red lies in 275..375. exactFit doubles x, so red lies in 0..200.
    stage.Engine().SetScaleMode(c.mode);
    stage.Draw();
    EXPECT_TRUE(Near(stage.At(c.inside.x, c.inside.y), c.inside.color)) << c.mode;
    EXPECT_TRUE(Near(stage.At(c.outside.x, c.outside.y), c.outside.color)) << c.mode;
  }
}

TEST(RendererQuality, LowQualityDrawsEdgesWithoutAntiAliasing) {
  Records records;
  // 2010 twips is 100.5 pixels. Anti-aliased black over white gives blue near 127 there, while low
  // quality must pick a fully covered or uncovered pixel.
  records.Rect(2010, 2000, 4000, 4000, 0, 1);  // the left edge halfway through pixel 100
  for (player::Quality quality : {player::Quality::High, player::Quality::Low}) {
    Stage stage(
        MovieWith({{kDefineShape3, ShapeTag(kDefineShape3, 1, {SolidFill(kBlack)}, {}, records)},
                   {kPlaceObject2, PlaceTag({})}}));
    stage.Engine().SetQuality(quality);
    stage.Draw();
    uint32_t edge = stage.At(100, 150) & 0xFF;
    if (quality == player::Quality::Low)
      EXPECT_TRUE(edge == 0 || edge == 255) << edge;
    else
      EXPECT_NEAR(edge, 127, 4);
  }
}

TEST(RendererQuality, ScriptsSetTheQualityTheHostGave) {
  struct Case {
    const char* property;
    const char* value;
    player::Quality expected;
    const char* readBack;
  };
  const Case cases[] = {{"_quality", "LOW", player::Quality::Low, "LOW"},
                        {"_quality", "best", player::Quality::Best, "BEST"},
                        {"_quality", "sharp", player::Quality::High, "HIGH"},
                        {"_highquality", "0", player::Quality::Low, "LOW"},
                        {"_highquality", "2", player::Quality::Best, "BEST"}};
  for (const Case& c : cases) {
    Stage stage(FilledRect(SolidFill(kRed)));
    EXPECT_EQ(stage.Engine().GetQuality(), player::Quality::High);
    // "LOW" and "best" both take effect, an unknown name leaves high quality in place, and
    // _highquality maps 0 and 2 to low and best. _quality reads back in capitals.
    stage.Engine().SetVariable(c.property, c.value);
    EXPECT_EQ(stage.Engine().GetQuality(), c.expected) << c.property << " = " << c.value;
    EXPECT_EQ(stage.Engine().GetVariable("_quality").value_or(""), c.readBack);
  }
}

TEST(RendererCost, OnlyWhatChangedIsDrawnAgain) {
  Records records;
  records.Rect(2000, 2000, 6000, 4000, 0, 1);
  Placement named{1, 5};
  named.name = "box";
  // Bounds given in SWF RECT order (xmin, xmax, ymin, ymax), matching the rectangle.
  Stage stage(MovieWith({{kDefineShape3, ShapeTag(kDefineShape3, 1, {SolidFill(kRed)}, {}, records,
                                                  {2000, 6000, 2000, 4000})},
                         {kDefineSprite, SpriteTag(5, {})},
                         {kPlaceObject2, PlaceTag(named)}}));
  std::vector<IntRect> first = stage.Draw();
  ASSERT_EQ(first.size(), 1u);
  // The first render repaints the whole stage as a single rectangle.
  EXPECT_EQ(first[0], (IntRect{0, 0, 550, 400}));
  // With nothing changed, the next render repaints nothing.
  EXPECT_TRUE(stage.Draw().empty());
  // The box moves from 100..200 to 200..300 down. The repainted area must cover both the old and
  // new places, 100..300 each way, yet stay under half the stage: 200 x 200 is 40000 against
  // 110000.
  stage.Engine().SetVariable("box._y", "100");
  std::vector<IntRect> moved = stage.Draw();
  ASSERT_FALSE(moved.empty());
  IntRect all;
  for (const IntRect& rect : moved) all = all.Union(rect);
  EXPECT_LE(all.x0, 100);
  EXPECT_GE(all.x1, 300);
  EXPECT_LE(all.y0, 100);
  EXPECT_GE(all.y1, 300);
  EXPECT_LT(all.Width() * all.Height(), 550 * 400 / 2);
  EXPECT_TRUE(Near(stage.At(150, 250), kRed));
  EXPECT_TRUE(Near(stage.At(150, 150), kWhite));
}

TEST(RendererInput, ABrokenShapeDrawsNothingAndIsReported) {
  Records records;
  records.Rect(0, 0, 2000, 2000, 0, 1);
  Bytes shape = ShapeTag(kDefineShape3, 1, {SolidFill(kRed)}, {}, records);
  // Cutting 6 bytes truncates the shape's records.
  shape.resize(shape.size() - 6);
  Stage stage(MovieWith({{kDefineShape3, shape},
                         {kDefineShape3, Square(2, 6000, 8000, kBlue)},
                         {kPlaceObject2, PlaceTag({})},
                         {kPlaceObject2, PlaceTag({2, 2})}}));
  stage.Draw();
  // The broken shape at 0..100 leaves white, while square 2 at 300..400 still draws. One problem
  // is reported, and it names character 1.
  EXPECT_TRUE(Near(stage.At(50, 50), kWhite));
  EXPECT_TRUE(Near(stage.At(350, 50), kBlue));
  ASSERT_EQ(stage.GetRenderer().Problems().size(), 1u);
  EXPECT_NE(stage.GetRenderer().Problems()[0].find("character 1"), std::string::npos);
}

}  // namespace
}  // namespace vantrel::render::testing
