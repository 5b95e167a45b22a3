// Text fields as scripts see them: createTextField, text and HTML, formats, autoSize, scrolling
// and variables. Fonts here are square (each glyph one em wide), made in the test so that sizes
// follow from the rules alone.
#include <gtest/gtest.h>

#include "clip_builder.h"
#include "core/player/engine.h"
#include "trace_recorder.h"
#include "square_fonts.h"

namespace vantrel::player {
namespace {

using namespace testing;

// Each call plays a fresh engine with square fonts; one tick runs only the script in frame 1, and
// the traces come back in order.
std::vector<std::string> PlayScript(int version, const Actions& script, int ticks = 1) {
  TraceRecorder host;
  Engine engine(host);
  engine.SetDeviceFonts(std::make_shared<SquareFonts>());
  engine.Load(MovieOf(version, {ActionTag(script), ShowFrameTag(), ShowFrameTag()}));
  for (int i = 0; i < ticks; ++i) engine.Tick();
  return host.traces;
}

// this.createTextField("t", 1, 10, 20, w, h) and a 10-pixel format for it.
void MakeField(Actions& a, double width, double height) {
  // x is 10.7 and later traces as 10, since createTextField keeps whole pixels.
  CallOn(a, Var("this"), "createTextField",
         {Str("t"), Num(1), Num(10.7), Num(20), Num(width), Num(height)})
      .Op(0x17);
  a.Push("tf").PushInt(0).Push("TextFormat").Op(0x40).Op(0x3C);
  Set(a, "tf.size", Num(10));
  // The format is set before any text, so text set later is drawn at size 10.
  CallOn(a, Var("t"), "setNewTextFormat", {Var("tf")}).Op(0x17);
}

// The traces show that version 8 returns the new field, version 7 makes the field but returns
// nothing, and version 5 makes neither.
TEST(TextField, CreateTextFieldByVersion) {
  Actions a;
  a.Push("r");
  CallOn(a, Var("this"), "createTextField", {Str("t"), Num(1), Num(0), Num(0), Num(50), Num(20)});
  a.Op(0x1D);
  a.Push("typeof r: ").GetVariable("r").Op(0x44).Op(0x47).Trace();
  a.Push("typeof t: ").GetVariable("t").Op(0x44).Op(0x47).Trace();
  EXPECT_EQ(PlayScript(8, a), (std::vector<std::string>{"typeof r: object", "typeof t: object"}));
  EXPECT_EQ(PlayScript(7, a), (std::vector<std::string>{"typeof r: undefined", "typeof t: object"}));
  EXPECT_EQ(PlayScript(5, a), (std::vector<std::string>{"typeof r: undefined", "typeof t: undefined"}));
}

// Four square 10-pixel glyphs give textWidth 40 and textHeight 10; autoSize adds 4 pixels of
// gutter, giving 44 × 14.
TEST(TextField, TextSizeAndPlace) {
  Actions a;
  MakeField(a, 90, 30);
  Set(a, "t.text", Str("abcd"));
  TraceJoin(
      a, {Mem("t", "text"), Str(" "), Mem("t", "length"), Str(" "), Mem("t", "_x"), Str(" "),
          Mem("t", "_width"), Str(" "), Mem("t", "textWidth"), Str(" "), Mem("t", "textHeight")});
  Set(a, "t.autoSize", Str("left"));
  TraceJoin(a, {Mem("t", "autoSize"), Str(" "), Mem("t", "_width"), Str(" "), Mem("t", "_height")});
  Set(a, "t._width", Num(120));
  TraceJoin(a, {Mem("t", "_width"), Str(" "), Mem("t", "_xscale")});
  EXPECT_EQ(PlayScript(8, a), (std::vector<std::string>{"abcd 4 10 90 40 10", "left 44 14", "120 100"}))
      << "createTextField takes whole pixels; autoSize fits text and gutter; _width sizes the "
         "box, not the scale";
}

// 34 pixels less the 4 of gutter leaves 30, three lines, so ten lines give maxscroll 10 − 3 + 1 =
// 8 and bottomScroll 3; scroll clamps to the range 1–8, and no line is too wide, so maxhscroll is
// 0.
TEST(TextField, ScrollLimits) {
  Actions a;
  MakeField(a, 90, 34);
  Set(a, "t.text", Str("1\r2\r3\r4\r5\r6\r7\r8\r9\r10"));
  TraceJoin(a, {Mem("t", "maxscroll"), Str(" "), Mem("t", "bottomScroll")});
  Set(a, "t.scroll", Num(100));
  TraceJoin(a, {Mem("t", "scroll"), Str(" "), Mem("t", "bottomScroll")});
  Set(a, "t.scroll", Num(-3));
  TraceJoin(a, {Mem("t", "scroll"), Str(" "), Mem("t", "maxhscroll")});
  EXPECT_EQ(PlayScript(8, a), (std::vector<std::string>{"8 3", "8 10", "1 0"}));
}

TEST(TextField, HtmlAndFormats) {
  Actions a;
  MakeField(a, 90, 30);
  Set(a, "t.html", Num(1));
  Set(a, "t.htmlText", Str("a<b>b</b>&amp;"));
  a.Push("f");
  CallOn(a, Var("t"), "getTextFormat", {Num(1)});
  a.Op(0x1D);
  a.Push("g");
  CallOn(a, Var("t"), "getTextFormat", {});
  a.Op(0x1D);
  // getTextFormat(1) reads b alone; with no arguments it covers all three characters, so bold
  // differs and reads null while the shared size reads 10.
  TraceJoin(a, {Mem("t", "text"), Str(" "), Mem("f", "bold"), Str(" "), Mem("g", "bold"), Str(" "),
                Mem("g", "size")});
  EXPECT_EQ(PlayScript(8, a), (std::vector<std::string>{"ab& true null 10"}))
      << "a format over mixed text leaves what differs null";
}

// Frame 1 binds t to shown, frame 2 traces t.text and then changes shown, and frame 3 only traces
// "end", so exactly two traces are expected.
TEST(TextField, BoundVariableShowsItsValue) {
  Actions a;
  MakeField(a, 90, 30);
  Set(a, "t.variable", Str("shown"));
  Set(a, "shown", Str("first"));
  Actions second;
  TraceJoin(second, {Mem("t", "text")});
  Set(second, "shown", Str("second"));
  TraceRecorder host;
  Engine engine(host);
  engine.Load(MovieOf(8, {ActionTag(a), ShowFrameTag(), ActionTag(second), ShowFrameTag(),
                          ActionTag(Actions().TraceText("end")), ShowFrameTag()}));
  engine.Tick();
  engine.Tick();
  engine.Tick();
  ASSERT_EQ(host.traces.size(), 2u);
  EXPECT_EQ(host.traces[0], "first");
  // After the last tick the field shows the value set in frame 2.
  EXPECT_EQ(engine.GetVariable("t.text"), "second");
}

}  // namespace
}  // namespace vantrel::player
