// Movie clips made and managed by scripts: exported symbols, classes, depths, removal, and
// sizes from the bounds of what clips show.
#include <gtest/gtest.h>

#include <functional>

#include "clip_builder.h"
#include "core/player/engine.h"

namespace vantrel::player {
namespace {

using namespace testing;

// Host that records traces and each getURL as url|target, ignoring FSCommand.
struct Recorder : EngineHost {
  void OnFSCommand(const std::string& command, const std::string&) override {}
  void OnTrace(const std::string& text) override { traces.push_back(text); }
  void OnGetUrl(const std::string& url, const std::string& target) override {
    urls.push_back(url + "|" + target);
  }
  std::vector<std::string> traces, urls;
};

std::vector<std::string> Play(int version, const std::vector<Bytes>& tags, int ticks,
                              Recorder* out = nullptr) {
  // Uses the caller's recorder when one is given, so a test can read its urls after play; the
  // engine is ticked ticks times.
  Recorder local;
  Recorder& host = out ? *out : local;
  Engine engine(host);
  engine.Load(MovieOf(version, tags));
  for (int i = 0; i < ticks; ++i) engine.Tick();
  return host.traces;
}

// Lets a lambda fill an Actions inline, where the value is needed as an argument.
Actions Script(const std::function<void(Actions&)>& build) {
  Actions a;
  build(a);
  return a;
}

// object.name = function () { body }
void SetMethod(Actions& a, const V& object, const std::string& name, const Actions& body) {
  // The object, the member name and the function value go on in that order for 0x4F to set the
  // member.
  PushV(a, object);
  a.Push(name).Function("", {}, body).Op(0x4F);
}

// class Ball extends MovieClip, whose constructor traces "ctor", its name and this.tag, with an
// onLoad and a hello method.
void DefineBallClass(Actions& a) {
  a.Function("Ball", {}, Script([](Actions& f) {
               TraceJoin(f, {Str("ctor "), Mem("this", "_name"), Str(" "), Mem("this", "tag")});
             }));
  // This sets Ball.prototype.__proto__ to MovieClip.prototype, so Ball instances keep the clip
  // members such as _name.
  PushV(a, Mem("Ball", "prototype"));
  a.Push("__proto__");
  PushV(a, Mem("MovieClip", "prototype"));
  a.Op(0x4F);
  SetMethod(a, Mem("Ball", "prototype"), "onLoad", Script([](Actions& f) {
              TraceJoin(f, {Str("load "), Mem("this", "_name")});
            }));
  SetMethod(a, Mem("Ball", "prototype"), "hello", Script([](Actions& f) {
              TraceJoin(f, {Str("hello "), Mem("this", "_name")});
            }));
}

// Calls Object.registerClass(symbol, Ball) and leaves the result on the stack for the caller to
// trace or drop.
Actions& RegisterBall(Actions& a, const std::string& symbol = "Ball") {
  return CallOn(a, Var("Object"), "registerClass", {Str(symbol), Var("Ball")});
}

// Sprite 1, exported as "Ball"; its one frame traces its name.
std::vector<Bytes> BallSymbol(bool frameTrace = true) {
  // With frameTrace false the symbol's frame is silent, for cases that trace only constructor and
  // load order.
  std::vector<Bytes> frame;
  if (frameTrace)
    frame.push_back(ActionTag(Script([](Actions& a) {
      TraceJoin(a, {Str("ball frame "), Var("_name")});
    })));
  frame.push_back(ShowFrameTag());
  return {SpriteTag(1, 1, frame), ExportTag(1, "Ball")};
}

std::vector<Bytes> Concat(std::vector<Bytes> first, const std::vector<Bytes>& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

// A 100x50 shape placed as "box", a sprite holding the same shape 10 pixels in placed as "label"
// at x 100, a 20x10 text field in the library, then the frame's actions.
std::vector<Bytes> BoxAndLabel(const Actions& actions) {
  // Character 2 holds shape 1 shifted 200 twips (10 pixels) right and is placed at depth 1 as box,
  // so box's own bounds run 10..110 by 0..50. Character 3, the 400 by 200 twip field (20 by 10),
  // is placed at depth 2 as label, 2000 twips (100 pixels) right.
  return {ShapeTag(1, 0, 2000, 0, 1000),
          SpriteTag(2, 1, {PlaceTag(1, 1, "", {.translateX = 200}), ShowFrameTag()}),
          EditTextTag(3, 0, 400, 0, 200),
          PlaceTag(1, 2, "box"),
          PlaceTag(2, 3, "label", {.translateX = 2000}),
          ActionTag(actions),
          ShowFrameTag()};
}

struct ClipCase {
  const char* name;
  int version;
  std::function<std::vector<Bytes>()> tags;
  int ticks;
  std::vector<std::string> traces;
};

const ClipCase kCases[] = {
    {"attach_movie_with_init_object",
     8,
     [] {
       Actions a;
       // b1 is attached at depth 5 and then replaced there by b2.
       CallOn(a, Var("this"), "attachMovie", {Str("Ball"), Str("b1"), Num(5)}).Op(0x17);
       a.Push("c");
       InitObject(a, {{"_x", Num(10)}, {"tag", Str("t")}});
       // Arguments go on last first, making this attachMovie("Ball", "b2", 5, init), with the
       // result stored in c; the init object's _x and tag are already set when the script reads
       // them.
       a.PushDouble(5).Push("b2").Push("Ball").PushInt(4).GetVariable("this");
       a.Push("attachMovie").Op(0x52).Op(0x1D);
       a.GetVariable("c").Trace();
       a.GetVariable("b2._x").Trace();
       a.GetVariable("b2.tag").Trace();
       CallOn(a, Var("b2"), "getDepth").Trace();
       a.GetVariable("b1").Trace();  // replaced at its depth before its frame ran
       // An unexported symbol fails. Export names match in any letter case, depth -16385 is
       // refused while -16384 is accepted, and a call without a depth returns undefined.
       CallOn(a, Var("this"), "attachMovie", {Str("Nope"), Str("n"), Num(1)}).Trace();
       CallOn(a, Var("this"), "attachMovie", {Str("ball"), Str("low"), Num(-16385)}).Trace();
       CallOn(a, Var("this"), "attachMovie", {Str("BALL"), Str("low"), Num(-16384)}).Trace();
       CallOn(a, Var("this"), "attachMovie", {Str("Ball"), Str("few")}).Trace();
       // Frames of attached clips run after this script, which gives the last two traces.
       return Concat(BallSymbol(), {ActionTag(a), ShowFrameTag()});
     },
     1,
     {"_level0.b2", "10", "t", "5", "undefined", "undefined", "undefined", "_level0.low",
      "undefined", "ball frame b2", "ball frame low"}},
    {"register_class_then_attach",
     8,
     [] {
       Actions a;
       DefineBallClass(a);
       // registerClass returns true for an exported symbol with a function. It returns false for
       // an unknown symbol or for a number given as the class.
       RegisterBall(a).Trace();
       RegisterBall(a, "Missing").Trace();
       CallOn(a, Var("Object"), "registerClass", {Str("Ball"), Num(3)}).Trace();
       a.Push("c");
       InitObject(a, {{"tag", Str("x")}});
       // The constructor runs as the clip is attached and already sees its name and the init
       // object's tag; onLoad waits until the script has ended.
       a.PushDouble(1).Push("b").Push("Ball").PushInt(4).GetVariable("this");
       a.Push("attachMovie").Op(0x52).Op(0x1D);
       CallOn(a, Var("c"), "hello").Op(0x17);
       a.GetVariable("c").GetVariable("Ball").Op(0x54).Trace();  // instanceof
       // The new clip's __constructor__ is compared with Ball by 0x49 and is Ball itself.
       PushV(a, Mem("c", "__constructor__"));
       a.GetVariable("Ball").Op(0x49).Trace();
       return Concat(BallSymbol(false), {ActionTag(a), ShowFrameTag()});
     },
     1,
     {"true", "false", "false", "ctor b x", "hello b", "true", "true", "load b"}},
    {"registered_class_of_a_placed_symbol",
     8,
     [] {
       // The init actions register the class before the placement in the same frame, so the placed
       // clip is built as a Ball. The third tick loops back to frame 1, where the frame script
       // runs again but neither the init actions nor the constructor do.
       Actions init;
       DefineBallClass(init);
       RegisterBall(init).Op(0x17);
       init.TraceText("init");
       Actions frame;
       frame.GetVariable("placed").GetVariable("Ball").Op(0x54);
       frame.Push("frame ").Op(0x4D).Op(0x47).Trace();
       return Concat(BallSymbol(false), {InitActionTag(1, init), PlaceTag(1, 1, "placed"),
                                         ActionTag(frame), ShowFrameTag(), ShowFrameTag()});
     },
     3,
     {"init", "ctor placed undefined", "frame true", "load placed", "frame true"}},
    {"init_actions_run_once_even_when_attached_first",
     8,
     [] {
       // Attaching in frame 1 runs sprite 1's init actions at once. Reaching them in frame 2, or
       // replaying frame 1 on the third tick, does not run them again.
       Actions first;
       CallOn(first, Var("this"), "attachMovie", {Str("Ball"), Str("early"), Num(1)}).Op(0x17);
       first.TraceText("attached");
       Actions init;
       init.TraceText("init");
       return Concat(BallSymbol(false),
                     {ActionTag(first), ShowFrameTag(), InitActionTag(1, init), ShowFrameTag()});
     },
     3,
     {"init", "attached", "attached"}},
    {"duplicate_takes_the_class_and_init_object",
     8,
     [] {
       Actions a;
       DefineBallClass(a);
       RegisterBall(a).Op(0x17);
       CallOn(a, Var("this"), "attachMovie", {Str("Ball"), Str("orig"), Num(1)}).Op(0x17);
       a.Push("d");
       InitObject(a, {{"tag", Str("dup")}});
       // duplicateMovieClip("copy", 2, init) on orig: the copy is built by the registered class
       // with tag dup and sits at depth 2.
       a.PushDouble(2).Push("copy").PushInt(3).GetVariable("orig");
       a.Push("duplicateMovieClip").Op(0x52).Op(0x1D);
       CallOn(a, Var("d"), "getDepth").Trace();
       return Concat(BallSymbol(false), {ActionTag(a), ShowFrameTag()});
     },
     1,
     {"ctor orig undefined", "ctor copy dup", "2", "load orig", "load copy"}},
    {"swap_depths_reorders_the_display_list",
     7,
     [] {
       Actions a;
       CallOn(a, Var("this"), "createEmptyMovieClip", {Str("h"), Num(1)}).Op(0x17);
       // Children a, b and c start at depths 1, 2 and 3. After the swaps below a is at 3, c at 1
       // and b at 10, and the later three calls change nothing.
       for (const char* name : {"a", "b", "c"})
         CallOn(a, Var("h"), "createEmptyMovieClip", {Str(name), Num(name[0] - 'a' + 1)}).Op(0x17);
       CallOn(a, Var("h.a"), "swapDepths", {Var("h.c")}).Op(0x17);
       CallOn(a, Var("h.b"), "swapDepths", {Num(10)}).Op(0x17);
       CallOn(a, Var("h.a"), "swapDepths", {Str("5")}).Op(0x17);  // a text is a path, not a depth
       CallOn(a, Var("h.c"), "createEmptyMovieClip", {Str("inner"), Num(1)}).Op(0x17);
       CallOn(a, Var("h.a"), "swapDepths", {Var("h.c.inner")}).Op(0x17);  // another parent
       CallOn(a, Var("h.a"), "swapDepths", {Num(-16385)}).Op(0x17);       // out of range
       for (const char* name : {"h.a", "h.b", "h.c"}) CallOn(a, Var(name), "getDepth").Trace();
       // The _name of each clip found is read with 0x4E. Depth 2 is empty after the swaps, so it
       // traces undefined.
       for (double depth : {1, 2, 3, 10})
         PushV(CallOn(a, Var("h"), "getInstanceAtDepth", {Num(depth)}), Str("_name")),
             a.Op(0x4E).Trace();
       CallOn(a, Var("h"), "getNextHighestDepth").Trace();
       // Enumeration lists children from the highest depth down.
       a.GetVariable("h").Op(0x55);
       a.Label("next").StoreRegister(0).PushNull().Op(0x49).If("done");
       a.PushRegister(0).Trace().Jump("next");
       a.Label("done");
       return std::vector<Bytes>{ActionTag(a), ShowFrameTag()};
     },
     1,
     {"3", "10", "1", "c", "undefined", "a", "b", "11", "b", "a", "c"}},
    {"depth_lookups_are_for_version_7",
     6,
     [] {
       // In version 6 getDepth works, but getNextHighestDepth and getInstanceAtDepth answer
       // undefined.
       Actions a;
       CallOn(a, Var("this"), "createEmptyMovieClip", {Str("a"), Num(4)}).Op(0x17);
       CallOn(a, Var("a"), "getDepth").Trace();
       CallOn(a, Var("this"), "getNextHighestDepth").Trace();
       CallOn(a, Var("this"), "getInstanceAtDepth", {Num(4)}).Trace();
       return std::vector<Bytes>{ActionTag(a), ShowFrameTag()};
     },
     1,
     {"4", "undefined", "undefined"}},
    {"next_highest_depth_above_the_largest",
     8,
     [] {
       Actions a;
       // One above the largest depth, 2147483648, is reported rather than a wrapped value.
       CallOn(a, Var("this"), "createEmptyMovieClip", {Str("top"), Num(2147483647)}).Op(0x17);
       CallOn(a, Var("top"), "getDepth").Trace();
       CallOn(a, Var("this"), "getNextHighestDepth").Trace();
       return std::vector<Bytes>{ActionTag(a), ShowFrameTag()};
     },
     1,
     {"2147483647", "2147483648"}},
    {"timeline_depths_sit_below_script_depths",
     8,
     [] {
       Actions first;
       // Timeline depth 1 reads -16383 and depth 2 is -16382, so timeline depths are reported
       // 16384 lower. With only timeline clips getNextHighestDepth stays 0, and a depth holding a
       // shape answers the clip that holds the shape.
       CallOn(first, Var("placed"), "getDepth").Trace();
       CallOn(first, Var("this"), "getNextHighestDepth").Trace();
       CallOn(first, Var("this"), "getInstanceAtDepth", {Num(-16382)}).Trace();  // a shape
       CallOn(first, Var("placed"), "swapDepths", {Num(5)}).Op(0x17);
       Actions second;
       CallOn(second, Var("placed"), "getDepth").Trace();
       // After the swap to 5 in frame 1, depth -16383 is empty in frame 2.
       CallOn(second, Var("this"), "getInstanceAtDepth", {Num(-16383)}).Trace();
       return Concat(BallSymbol(false),
                     {ShapeTag(2, 0, 20, 0, 20), PlaceTag(1, 1, "placed"), PlaceTag(2, 2, ""),
                      ActionTag(first), ShowFrameTag(), ActionTag(second), ShowFrameTag()});
     },
     2,
     {"-16383", "0", "_level0", "5", "undefined"}},
    {"remove_movie_clip_only_from_script_depths",
     8,
     [] {
       Actions a;
       auto typeOf = [&a](const char* name) { a.GetVariable(name).Op(0x44).Trace(); };
       // removeMovieClip removes only some clips. The timeline-placed clip, the one at depth
       // 2130690040 and _root stay. The clip attached at 0, the duplicate, and placed after its
       // swap to 7 are removed.
       CallOn(a, Var("placed"), "removeMovieClip").Op(0x17);
       typeOf("placed");
       CallOn(a, Var("this"), "attachMovie", {Str("Ball"), Str("att"), Num(0)}).Op(0x17);
       CallOn(a, Var("att"), "removeMovieClip").Op(0x17);
       typeOf("att");
       CallOn(a, Var("placed"), "duplicateMovieClip", {Str("dup"), Num(3)}).Op(0x17);
       a.Push("dup").Op(0x25);  // the removeMovieClip action
       typeOf("dup");
       CallOn(a, Var("this"), "attachMovie", {Str("Ball"), Str("high"), Num(2130690040)}).Op(0x17);
       CallOn(a, Var("high"), "removeMovieClip").Op(0x17);
       typeOf("high");
       CallOn(a, Var("placed"), "swapDepths", {Num(7)}).Op(0x17);
       CallOn(a, Var("placed"), "removeMovieClip").Op(0x17);
       typeOf("placed");
       CallOn(a, Var("_root"), "removeMovieClip").Op(0x17);
       typeOf("_root");
       return Concat(BallSymbol(false), {PlaceTag(1, 1, "placed"), ActionTag(a), ShowFrameTag()});
     },
     1,
     {"movieclip", "undefined", "undefined", "movieclip", "undefined", "movieclip"}},
    {"size_from_bounds_under_scale_and_rotation",
     8,
     [] {
       Actions a;
       auto show = [&a](std::vector<V> parts) { TraceJoin(a, parts); };
       auto set = [&a](const std::string& path, double value) { Set(a, path, Num(value)); };
       // box starts at 100 by 50. At 90 degrees width and height trade places while _xscale still
       // reads 200, and 270 reads back as -90. At 45 degrees each side of the bounds is 150 × cos
       // 45° ≈ 106.07, traced as 106.1.
       show({Mem("box", "_width"), Str(","), Mem("box", "_height")});
       set("box._xscale", 200);
       show({Mem("box", "_width"), Str(","), Mem("box", "_height")});
       set("box._rotation", 90);
       show({Mem("box", "_width"), Str(","), Mem("box", "_height"), Str(","),
             Mem("box", "_rotation"), Str(","), Mem("box", "_xscale")});
       set("box._rotation", 270);
       show({Mem("box", "_rotation")});
       set("box._xscale", 100);
       set("box._rotation", 45);
       show({Mem("box", "_width"), Str(","), Mem("box", "_height")});
       set("box._rotation", 0);
       set("box._xscale", -50);
       // A negative _xscale reads back as set, while _width stays positive at 50.
       show({Mem("box", "_xscale"), Str(","), Mem("box", "_width")});
       set("box._xscale", 100);
       set("box._width", 300);
       set("box._height", 25);
       // Setting _width and _height rescales the clip: 300 and 25 give _xscale 300 and _yscale 50.
       show({Mem("box", "_xscale"), Str(","), Mem("box", "_yscale")});
       set("box._xscale", 100);
       set("box._yscale", 100);
       a.Push("box._rotation").PushUndefined().Op(0x1D);  // ignored, as NaN would be
       // label is the 20 by 10 text field, and box's rotation is still 0 after the undefined
       // assignment.
       show({Mem("label", "_width"), Str(","), Mem("label", "_height"), Str(","),
             Mem("box", "_rotation")});
       CallOn(a, Var("this"), "createEmptyMovieClip", {Str("e"), Num(1)}).Op(0x17);
       set("e._width", 100);
       // An empty clip has no bounds to scale, so setting _width leaves 0 and _xscale 100.
       show({Mem("e", "_width"), Str(","), Mem("e", "_xscale")});
       return BoxAndLabel(a);
     },
     1,
     {"100,50", "200,50", "50,200,90,200", "-90", "106.1,106.1", "-50,50", "300,50", "20,10,0",
      "0,100"}},
    {"get_bounds_and_hit_test",
     8,
     [] {
       Actions a;
       auto bounds = [&a](const char* clip, std::vector<V> space) {
         a.Push("b");
         CallOn(a, Var(clip), "getBounds", space);
         a.Op(0x1D);
         TraceJoin(a, {Mem("b", "xMin"), Str(" "), Mem("b", "xMax"), Str(" "), Mem("b", "yMin"),
                       Str(" "), Mem("b", "yMax")});
       };
       // With box at x 50 and _yscale 50, its bounds in _root's space are 60..160 by 0..25,
       // whether _root is passed as the clip or as a path.
       Set(a, "box._x", Num(50));
       Set(a, "box._yscale", Num(50));
       bounds("box", {});
       bounds("box", {Var("_root")});
       bounds("box", {Str("_root")});
       // An empty path answers undefined.
       CallOn(a, Var("box"), "getBounds", {Str("")}).Trace();
       CallOn(a, Var("this"), "createEmptyMovieClip", {Str("e"), Num(1)}).Op(0x17);
       // The empty clip e reports the same large value for all four edges.
       bounds("e", {});
       // A path names a clip from the one hit-tested.
       for (std::vector<V> args : std::vector<std::vector<V>>{{Num(100), Num(10)},
                                                              {Num(55), Num(10)},
                                                              {Num(100), Num(30)},
                                                              {Var("label")},
                                                              {Str("label")},
                                                              {Str("_parent.label")},
                                                              {Var("e")},
                                                              {Num(100), Num(10), Undef()}})
         CallOn(a, Var("box"), "hitTest", args).Trace();
       // hitTest results: (100, 10) lies inside 60..160 by 0..25, but (55, 10) and (100, 30) do
       // not. label overlaps box whether given as the clip or as _parent.label, but the path
       // "label" names nothing under box, and e never hits. _root then spans 60..160 and 0..25,
       // which is 100 by 25.
       TraceJoin(a, {Mem("_root", "_width"), Str(","), Mem("_root", "_height")});
       return BoxAndLabel(a);
     },
     1,
     {"10 110 0 50", "60 160 0 25", "60 160 0 25", "undefined",
      "6710886.35 6710886.35 6710886.35 6710886.35", "true", "false", "false", "true", "false",
      "true", "false", "true", "100,25"}},
    {"removal_takes_the_children_along",
     8,
     [] {
       Actions a;
       CallOn(a, Var("this"), "createEmptyMovieClip", {Str("outer"), Num(1)}).Op(0x17);
       CallOn(a, Var("outer"), "createEmptyMovieClip", {Str("inner"), Num(1)}).Op(0x17);
       // kept holds inner itself. Once outer is removed that reference no longer resolves, so
       // _name reads undefined.
       Set(a, "kept", Var("outer.inner"));
       PushV(a, Mem("kept", "_name"));
       a.Trace();
       CallOn(a, Var("outer"), "removeMovieClip").Op(0x17);
       PushV(a, Mem("kept", "_name"));
       a.Trace();
       return std::vector<Bytes>{ActionTag(a), ShowFrameTag()};
     },
     1,
     {"inner", "undefined"}},
    {"points_between_clip_and_stage",
     8,
     [] {
       Actions a;
       CallOn(a, Var("this"), "createEmptyMovieClip", {Str("c"), Num(1)}).Op(0x17);
       // c sits at x 50 with _xscale 200 under a _root moved down 10. Local (10, 5) becomes 50 + 2
       // × 10 = 70 and 5 + 10 = 15, and globalToLocal maps it back.
       Set(a, "c._x", Num(50));
       Set(a, "c._xscale", Num(200));
       Set(a, "_root._y", Num(10));
       auto show = [&a] { TraceJoin(a, {Mem("p", "x"), Str(","), Mem("p", "y")}); };
       a.Push("p");
       InitObject(a, {{"x", Num(10)}, {"y", Num(5)}});
       a.Op(0x1D);
       CallOn(a, Var("c"), "localToGlobal", {Var("p")}).Op(0x17);
       show();
       CallOn(a, Var("c"), "globalToLocal", {Var("p")}).Op(0x17);
       show();
       a.Push("p");
       InitObject(a, {{"x", Str("10")}, {"y", Num(5)}});
       a.Op(0x1D);
       // The point is left as it was, still reading 10, 5.
       CallOn(a, Var("c"), "localToGlobal", {Var("p")}).Op(0x17);  // a text is not a number
       show();
       return std::vector<Bytes>{ActionTag(a), ShowFrameTag()};
     },
     1,
     {"70,15", "10,5", "10,5"}},
    {"timeline_stops_moving_a_clip_a_script_moved",
     8,
     [] {
       Actions first;
       // Once a script has set moved._x, frame 2's move to 2000 twips (100 pixels) applies only to
       // still.
       Set(first, "moved._x", Num(5));
       Actions second;
       TraceJoin(second, {Mem("moved", "_x"), Str(","), Mem("still", "_x")});
       return Concat(BallSymbol(false),
                     {PlaceTag(1, 1, "moved"), PlaceTag(2, 1, "still"), ActionTag(first),
                      ShowFrameTag(), MoveTag(1, {.translateX = 2000}),
                      MoveTag(2, {.translateX = 2000}), ActionTag(second), ShowFrameTag()});
     },
     2,
     {"5,100"}},
};

class ClipTest : public ::testing::TestWithParam<ClipCase> {};

TEST_P(ClipTest, TracesMatch) {
  const ClipCase& c = GetParam();
  EXPECT_EQ(Play(c.version, c.tags(), c.ticks), c.traces) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Clips, ClipTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct RequestRecorder : Recorder {
  // The request method indexes methods, so it must be 0, 1 or 2; each request is logged as
  // url|target|method|body.
  void OnUrlRequest(const UrlRequest& request) override {
    const char* methods[] = {"none", "GET", "POST"};
    urls.push_back(request.url + "|" + request.target + "|" +
                   methods[static_cast<int>(request.method)] + "|" + request.body);
  }
};

TEST(ClipGetUrl, TheMethodOpensThePageAndSendsTheClipsVariables) {
  Actions a;
  CallOn(a, Var("this"), "getURL", {Str("http://example.com/a"), Str("BLANK")}).Op(0x17);
  CallOn(a, Var("this"), "getURL", {Str("http://example.com/b")}).Op(0x17);
  CallOn(a, Var("this"), "createEmptyMovieClip", {Str("h"), Num(1)}).Op(0x17);
  // The target BLANK is reported as _blank, a missing target is reported empty, and the root sends
  // no variables. h sends v=1 as a POST body for "post" and as a query for "GET".
  Set(a, "h.v", Str("1"));
  CallOn(a, Var("h"), "getURL", {Str("http://example.com/c"), Str("_self"), Str("post")}).Op(0x17);
  CallOn(a, Var("h"), "getURL", {Str("http://example.com/d"), Str(""), Str("GET")}).Op(0x17);
  RequestRecorder host;
  Play(8, {ActionTag(a), ShowFrameTag()}, 1, &host);
  EXPECT_EQ(host.urls,
            (std::vector<std::string>{
                "http://example.com/a|_blank|none|", "http://example.com/b||none|",
                "http://example.com/c|_self|POST|v=1", "http://example.com/d?v=1||GET|"}));
}

}  // namespace
}  // namespace vantrel::player

namespace vantrel::player {
namespace {

using namespace testing;

// onUnload runs after the script that removed the clip, for the clip and its children.
TEST(ClipUnload, RemovedClipsRunTheirUnloadHandlers) {
  Actions a;
  CallOn(a, Var("this"), "createEmptyMovieClip", {Str("c"), Num(1)}).Op(0x17);
  CallOn(a, Var("c"), "createEmptyMovieClip", {Str("inner"), Num(1)}).Op(0x17);
  Actions unload;
  unload.TraceText("unload");
  // Both clips share one unload function, so only the number of unload traces shows that c's and
  // inner's handlers both ran.
  a.GetVariable("c").Push("onUnload").Function("", {}, unload).Op(0x4F);
  a.GetVariable("c.inner").Push("onUnload").Function("", {}, unload).Op(0x4F);
  CallOn(a, Var("c"), "removeMovieClip").Op(0x17);
  a.TraceText("removed");
  Recorder host;
  Engine engine(host);
  engine.Load(MovieOf(6, {ActionTag(a), ShowFrameTag()}));
  engine.Tick();
  EXPECT_EQ(host.traces, (std::vector<std::string>{"removed", "unload", "unload"}));
}

}  // namespace
}  // namespace vantrel::player
