// BitmapData pixels on the stage: attachBitmap and beginBitmapFill show them as they change.
#include <gtest/gtest.h>

#include "core/player/engine.h"
#include "render_fixture.h"

namespace vantrel::render::testing {
namespace {

using player::testing::Actions;

// name(args) on the object in the variable, the arguments already pushed in reverse with their
// count; the result dropped.
void Call(Actions& a, const char* object, const char* name) {
  a.GetVariable(object).Push(name).Op(0x52).Op(0x17);
}

// b = new flash.display.BitmapData(4, 4, true, 0xFF0000FF)
Actions NewBlueBitmap() {
  Actions a;
  a.Push("b").PushDouble(static_cast<double>(0xFF0000FFu)).PushBool(true).PushInt(4).PushInt(4);
  a.PushInt(4).GetVariable("flash").Push("display").Op(0x4E).Push("BitmapData").Op(0x53).Op(0x1D);
  return a;
}

// Frame 1 runs the first script, frame 2 the second (and stops there).
Stage StageOf(const Actions& first, Actions second) {
  player::testing::Movie movie(8);
  movie.Background(0xFFFFFF);
  second.PushInt(0).Push("stop").Op(0x3D).Op(0x17);
  movie.Frame(first).Frame(second);
  return Stage(std::move(movie));
}

TEST(BitmapDataRender, AttachedBitmapShowsItsPixelsAsTheyChange) {
  Actions first = NewBlueBitmap();
  first.PushInt(1).GetVariable("b").PushInt(2);
  Call(first, "_root", "attachBitmap");
  Actions second;
  second.PushDouble(static_cast<double>(0x80FF0000u)).PushInt(1).PushInt(1).PushInt(3);
  Call(second, "b", "setPixel32");
  Stage stage = StageOf(first, second);
  stage.Draw();
  EXPECT_TRUE(Near(stage.At(1, 1), 0xFF0000FF));
  EXPECT_TRUE(Near(stage.At(4, 4), 0xFFFFFFFF));  // the stage beyond the bitmap
  EXPECT_TRUE(stage.Draw().empty());

  // The change to the pixels redraws the bitmap: the pixel, now half red, shows the stage.
  stage.Engine().Tick();
  std::vector<IntRect> redrawn = stage.Draw();
  ASSERT_FALSE(redrawn.empty());
  EXPECT_TRUE(Near(stage.At(1, 1), 0xFFFF7F7F));
  EXPECT_TRUE(Near(stage.At(2, 2), 0xFF0000FF));
}

TEST(BitmapDataRender, BitmapFillRepeatsThePixels) {
  Actions first = NewBlueBitmap();
  // createEmptyMovieClip("c", 1); c.beginBitmapFill(b); a 10 x 10 square; c.endFill()
  first.PushInt(1).Push("c").PushInt(2);
  Call(first, "_root", "createEmptyMovieClip");
  first.GetVariable("b").PushInt(1);
  Call(first, "c", "beginBitmapFill");
  for (auto [x, y] : {std::pair{10, 0}, {10, 10}, {0, 10}, {0, 0}}) {
    first.PushInt(y).PushInt(x).PushInt(2);
    Call(first, "c", "lineTo");
  }
  first.PushInt(0);
  Call(first, "c", "endFill");
  Actions second;
  second.PushDouble(static_cast<double>(0xFFFF0000u)).PushInt(1).PushInt(1).PushInt(3);
  Call(second, "b", "setPixel32");
  Stage stage = StageOf(first, second);
  stage.Draw();
  EXPECT_TRUE(Near(stage.At(1, 1), 0xFF0000FF));
  EXPECT_TRUE(Near(stage.At(12, 12), 0xFFFFFFFF));
  stage.Engine().Tick();
  stage.Draw();
  // The fill shows the bitmap as it is now, repeated every 4 pixels.
  for (auto [x, y] : {std::pair{1, 1}, {5, 1}, {1, 5}, {5, 5}})
    EXPECT_TRUE(Near(stage.At(x, y), 0xFFFF0000)) << x << "," << y;
  EXPECT_TRUE(Near(stage.At(6, 6), 0xFF0000FF));
}

// c: a clip at (30, 30), turned invisible, with a red 10 x 10 square drawn from its origin.
void RedSquareClip(Actions& a) {
  a.PushInt(1).Push("c").PushInt(2);
  Call(a, "_root", "createEmptyMovieClip");
  a.PushDouble(0xFF0000).PushInt(1);
  Call(a, "c", "beginFill");
  for (auto [x, y] : {std::pair{10, 0}, {10, 10}, {0, 10}, {0, 0}}) {
    a.PushInt(y).PushInt(x).PushInt(2);
    Call(a, "c", "lineTo");
  }
  a.PushInt(0);
  Call(a, "c", "endFill");
  for (const char* property : {"_x", "_y"}) a.GetVariable("c").Push(property).PushInt(30).Op(0x4F);
  a.GetVariable("c").Push("_visible").PushBool(false).Op(0x4F);
}

// new flash.geom.<name>(numbers...) on the stack.
void NewGeom(Actions& a, const char* name, std::initializer_list<double> numbers) {
  for (auto it = std::rbegin(numbers); it != std::rend(numbers); ++it) a.PushDouble(*it);
  a.PushInt(static_cast<int32_t>(numbers.size()));
  a.GetVariable("flash").Push("geom").Op(0x4E).Push(name).Op(0x53);
}

// b.draw(c, matrix moving it by (5, 5), red into blue, null, clipped to x < 12): the clip as it
// is at its origin, invisible as it is, cut to the rectangle.
TEST(BitmapDataRender, DrawLaysAClipOverThePixels) {
  Actions first = NewBlueBitmap();
  first.Push("b").PushDouble(0).PushBool(true).PushInt(20).PushInt(20).PushInt(4);
  first.GetVariable("flash").Push("display").Op(0x4E).Push("BitmapData").Op(0x53).Op(0x1D);
  RedSquareClip(first);
  first.Push("x").PushInt(0).Push("y").PushInt(0).Push("width").PushInt(12).Push("height");
  first.PushInt(20).PushInt(4).Op(0x43);
  first.PushNull();
  NewGeom(first, "ColorTransform", {0, 1, 1, 1, 0, 0, 255, 0});
  NewGeom(first, "Matrix", {1, 0, 0, 1, 5, 5});
  first.GetVariable("c").PushInt(5);
  Call(first, "b", "draw");
  first.PushInt(1).GetVariable("b").PushInt(2);
  Call(first, "_root", "attachBitmap");
  Stage stage = StageOf(first, Actions());
  stage.Draw();
  EXPECT_TRUE(Near(stage.At(6, 6), 0xFF0000FF));
  EXPECT_TRUE(Near(stage.At(11, 14), 0xFF0000FF));
  EXPECT_TRUE(Near(stage.At(13, 6), 0xFFFFFFFF));  // cut by the rectangle
  EXPECT_TRUE(Near(stage.At(3, 3), 0xFFFFFFFF));
  EXPECT_TRUE(Near(stage.At(35, 35), 0xFFFFFFFF));  // the clip itself stays invisible
}

}  // namespace
}  // namespace vantrel::render::testing
