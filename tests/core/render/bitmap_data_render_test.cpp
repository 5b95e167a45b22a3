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
  a.Push("b").PushDouble(static_cast<double>(0xFF0000FFu)).Op(0x96, {5, 1}).PushInt(4).PushInt(4);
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

}  // namespace
}  // namespace vantrel::render::testing
