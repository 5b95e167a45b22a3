// BitmapData as scripts see it: the constructor's limits, the sizes and colours it reports, and
// what a disposed bitmap answers.
#include <gtest/gtest.h>

#include "clip_builder.h"
#include "core/player/engine.h"
#include "trace_recorder.h"

namespace vantrel::player {
namespace {

using namespace testing;

// Loads a one-frame movie holding the script and ticks once so its frame actions run, then returns
// the traces in order. The version defaults to 8 because ExistsFromVersion8 shows BitmapData is
// undefined in version 7.
std::vector<std::string> Traces(const Actions& script, int version = 8) {
  TraceRecorder host;
  Engine engine(host);
  engine.Load(MovieOf(version, {ActionTag(script), ShowFrameTag()}));
  engine.Tick();
  return host.traces;
}

// b = new flash.display.BitmapData(args...)
void NewBitmap(Actions& a, const std::vector<V>& args) {
  // The name b is pushed first so it sits under the new object. After the arguments, 0x4E reads
  // display from flash, 0x53 constructs its BitmapData member with them and 0x1D stores the result
  // in b.
  a.Push("b");
  PushArgs(a, args);
  a.GetVariable("flash").Push("display").Op(0x4E).Push("BitmapData").Op(0x53).Op(0x1D);
}

void TraceCall(Actions& a, const std::string& method, const std::vector<V>& args) {
  CallOn(a, Var("b"), method, args).Trace();
}

// Opaque bitmaps report alpha 0xFF whatever the fill asks for, and getPixel32 answers a signed
// 32-bit number: 0xFF123456 is 4279383126 - 4294967296 = -15584170. Fractional sizes are
// truncated, so 3.9 by 2.2 becomes 3 by 2.
TEST(BitmapDataScript, ConstructorTakesSizesWithinTheLimits) {
  struct Case {
    std::vector<V> args;
    const char* sizes;   // width, height and transparent as traced
    const char* corner;  // getPixel32(0, 0)
  } cases[] = {
      {{Num(10), Num(20)}, "10 20 true", "-1"},  // white by default, as a signed number
      {{Num(2880), Num(1), Num(0), Num(0x123456)}, "2880 1 false", "-15584170"},
      {{Num(3.9), Num(2.2), Num(1), Num(0x80FF0000)}, "3 2 true", "-2130771968"},
      {{Num(3), Num(3), Num(1), Num(0)}, "3 3 true", "0"},
      // Outside 1..2880 the object has no pixels and answers as a disposed one.
      {{Num(0), Num(10)}, "-1 -1 true", "0"},
      {{Num(10), Num(2881)}, "-1 -1 true", "0"},
      {{Num(-4), Num(-4)}, "-1 -1 true", "0"},
      {{Str("x"), Num(10)}, "-1 -1 true", "0"},
  };
  for (const Case& c : cases) {
    Actions a;
    NewBitmap(a, c.args);
    TraceJoin(a,
              {Mem("b", "width"), Str(" "), Mem("b", "height"), Str(" "), Mem("b", "transparent")});
    TraceCall(a, "getPixel32", {Num(0), Num(0)});
    EXPECT_EQ(Traces(a), (std::vector<std::string>{c.sizes, c.corner})) << c.sizes;
  }
}

// At alpha 0x0A the colour 0x123456 comes back as 0x0A1A334D (169489229), and getPixel drops the
// alpha to give 0x1A334D (1717069). setPixel keeps that alpha, so white reads back as 0x0AFFFFFF
// (184549375), while x = -1 is outside the bitmap and reads 0.
TEST(BitmapDataScript, PixelsReadBackThroughPremultipliedStorage) {
  Actions a;
  NewBitmap(a, {Num(4), Num(4), Num(1), Num(0)});
  CallOn(a, Var("b"), "setPixel32", {Num(1), Num(1), Num(0x0A123456)}).Op(0x17);
  TraceCall(a, "getPixel32", {Num(1), Num(1)});
  TraceCall(a, "getPixel", {Num(1), Num(1)});
  CallOn(a, Var("b"), "setPixel", {Num(1), Num(1), Num(0xFFFFFF)}).Op(0x17);
  TraceCall(a, "getPixel32", {Num(1), Num(1)});
  TraceCall(a, "getPixel32", {Num(-1), Num(1)});
  EXPECT_EQ(Traces(a), (std::vector<std::string>{"169489229", "1717069", "184549375", "0"}));
}

TEST(BitmapDataScript, RectFillAndCopyTakePlainObjects) {
  Actions a;
  NewBitmap(a, {Num(5), Num(4), Num(1), Num(0)});
  a.Push("r");
  a.GetVariable("b").Push("rect").Op(0x4E).Op(0x1D);
  TraceJoin(a, {Mem("r", "x"), Str(","), Mem("r", "y"), Str(","), Mem("r", "width"), Str(","),
                Mem("r", "height")});
  // fillRect({x: 3, y: -1, width: 9, height: 2}, red), then copyPixels of b's (3, 0) to (0, 3).
  a.PushDouble(0xFFFF0000);
  InitObject(a, {{"x", Num(3)}, {"y", Num(-1)}, {"width", Num(9)}, {"height", Num(2)}});
  // The stack holds the colour, then the rect object, then the count 2, so the call is
  // fillRect(rect, colour). Clipped to 5 by 4, the fill covers only x 3..4 at y 0: (2, 0) and (3,
  // 1) stay 0, and 0xFFFF0000 reads -65536.
  a.PushInt(2).GetVariable("b").Push("fillRect").Op(0x52).Op(0x17);
  InitObject(a, {{"x", Num(0)}, {"y", Num(3)}});
  InitObject(a, {{"x", Num(3)}, {"y", Num(0)}, {"width", Num(1)}, {"height", Num(1)}});
  // The stack order makes this copyPixels(b, rect, point), so the red pixel at (3, 0) lands at (0,
  // 3) and (1, 3) stays clear.
  a.GetVariable("b").PushInt(3).GetVariable("b").Push("copyPixels").Op(0x52).Op(0x17);
  for (auto [x, y] : {std::pair{2, 0}, {3, 0}, {4, 0}, {3, 1}, {0, 3}, {1, 3}})
    TraceCall(a, "getPixel32", {Num(x), Num(y)});
  EXPECT_EQ(Traces(a),
            (std::vector<std::string>{"0,0,5,4", "0", "-65536", "-65536", "0", "-65536", "0"}));
}

// The clone is taken before dispose, so c keeps its 2 by 2 green pixels (0xFF00FF00 reads
// -16711936). b then answers width -1, pixel 0 and an undefined rect.
TEST(BitmapDataScript, DisposedBitmapsAndClonesAnswerApart) {
  Actions a;
  NewBitmap(a, {Num(2), Num(2), Num(1), Num(0xFF00FF00)});
  a.Push("c");
  CallOn(a, Var("b"), "clone").Op(0x1D);
  CallOn(a, Var("b"), "dispose").Op(0x17);
  TraceJoin(a, {Mem("b", "width"), Str(" "), Mem("c", "width")});
  TraceCall(a, "getPixel32", {Num(0), Num(0)});
  CallOn(a, Var("c"), "getPixel32", {Num(0), Num(0)}).Trace();
  TraceJoin(a, {Mem("b", "rect")});
  EXPECT_EQ(Traces(a), (std::vector<std::string>{"-1 2", "0", "-16711936", "undefined"}));
}

// blendMode lives on movie clips, and a number picks a mode by index: 14 gives hardlight and 2
// gives layer. An unknown name or the number 15 sets it back to normal rather than keeping the
// previous mode.
TEST(BitmapDataScript, BlendModeTakesNamesAndNumbers) {
  Actions a;
  CallFn(a, "createEmptyMovieClip", {Str("c"), Num(1)}).Op(0x17);
  TraceJoin(a, {Mem("c", "blendMode")});
  for (const V& mode : {Str("multiply"), Num(14), Str("bogus"), Num(15), Num(2)}) {
    a.GetVariable("c").Push("blendMode");
    PushV(a, mode);
    a.Op(0x4F);
    TraceJoin(a, {Mem("c", "blendMode")});
  }
  EXPECT_EQ(Traces(a), (std::vector<std::string>{"normal", "multiply", "hardlight", "normal",
                                                 "normal", "layer"}));
}

TEST(BitmapDataScript, ExistsFromVersion8) {
  Actions a;
  // Op 0x44 gives typeof. The same actions are loaded once as a version 7 movie and once as a
  // version 8 movie.
  a.GetVariable("flash").Push("display").Op(0x4E).Push("BitmapData").Op(0x4E).Op(0x44).Trace();
  EXPECT_EQ(Traces(a, 7), std::vector<std::string>{"undefined"});
  EXPECT_EQ(Traces(a, 8), std::vector<std::string>{"function"});
}

}  // namespace
}  // namespace vantrel::player
