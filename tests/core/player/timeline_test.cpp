// The timeline as it plays: steps forward, gotos either way, looping, clips scripts moved, and
// finding children by name after they are renamed or removed.
#include <gtest/gtest.h>

#include <functional>

#include "clip_builder.h"
#include "core/player/engine.h"
#include "trace_recorder.h"

namespace vantrel::player {
namespace {

using namespace testing;

// Character id of a one-frame sprite; every clip the cases place uses it.
constexpr int kSprite = 1;

Bytes SpriteDef() {
  return SpriteTag(kSprite, 1, {ShowFrameTag()});
}

Actions Script(const std::function<void(Actions&)>& build) {
  Actions a;
  build(a);
  return a;
}

// The tags with the sprite defined first.
std::vector<Bytes> WithSprite(std::vector<Bytes> tags) {
  // The sprite definition goes first, so every PlaceTag that names kSprite follows it.
  tags.insert(tags.begin(), SpriteDef());
  return tags;
}

struct TimelineCase {
  const char* name;
  int version;
  // Called once per run to build that run's tags.
  std::function<std::vector<Bytes>()> tags;
  // Number of engine ticks to play; traces holds every expected trace in order.
  int ticks;
  std::vector<std::string> traces;
};

const TimelineCase kCases[] = {
    {"forward_steps_keep_clips_move_and_remove",
     8,
     [] {
       // Frame 2's move of 400 twips shows as _x 20 while a keeps the tag set in frame 1, so the
       // same clip survives the move; by frame 3's script a reads undefined while b stays.
       return WithSprite({
           PlaceTag(1, kSprite, "a"),
           ActionTag(Script([](Actions& a) { Set(a, "a.tag", Str("first")); })),
           ShowFrameTag(),
           MoveTag(1, {.translateX = 400}),
           PlaceTag(2, kSprite, "b"),
           ActionTag(Script([](Actions& a) {
             TraceJoin(a, {Mem("a", "tag"), Str(" "), Mem("a", "_x"), Str(" "), Var("b")});
           })),
           ShowFrameTag(),
           Movie::Tag(28, {1, 0}),
           ActionTag(Script([](Actions& a) {
             TraceJoin(a, {Str("a="), Var("a"), Str(" b="), Mem("b", "_name")});
             a.Op(0x07);
           })),
           ShowFrameTag(),
       });
     },
     3,
     {"first 20 _level0.b", "a=undefined b=b"}},
    {"goto_forward_places_skipped_frames_without_their_actions",
     8,
     [] {
       // GotoFrame(3) counts from zero and lands on the fourth frame: only that frame's script
       // traces, never the skipped frames' scripts, yet their display changes apply, so a reads _x
       // 10 from its 200-twip move, b is absent and c is placed.
       return WithSprite({
           PlaceTag(1, kSprite, "a"),
           ActionTag(Script([](Actions& a) {
             Set(a, "a.tag", Str("kept"));
             a.GotoFrame(3).Op(0x07);
           })),
           ShowFrameTag(),
           PlaceTag(2, kSprite, "b"),
           MoveTag(1, {.translateX = 200}),
           ActionTag(Script([](Actions& a) { a.Push("frame 2 ran").Trace(); })),
           ShowFrameTag(),
           Movie::Tag(28, {2, 0}),
           PlaceTag(3, kSprite, "c"),
           ActionTag(Script([](Actions& a) { a.Push("frame 3 ran").Trace(); })),
           ShowFrameTag(),
           ActionTag(Script([](Actions& a) {
             TraceJoin(a, {Mem("a", "tag"), Str(" "), Mem("a", "_x"), Str(" b="), Var("b"),
                           Str(" "), Var("c")});
           })),
           ShowFrameTag(),
       });
     },
     2,
     {"kept 10 b=undefined _level0.c"}},
    {"goto_back_rebuilds_from_the_first_frame",
     8,
     [] {
       // Going back to frame 0 runs frame 1's script again: a keeps its tag, being the same clip,
       // but loses frame 2's move (_x 0), and b, placed later, is gone.
       return WithSprite({
           PlaceTag(1, kSprite, "a"),
           ActionTag(Script([](Actions& a) {
             TraceJoin(
                 a, {Str("one "), Mem("a", "tag"), Str(" "), Mem("a", "_x"), Str(" "), Var("b")});
             Set(a, "a.tag", Str("kept"));
           })),
           ShowFrameTag(),
           MoveTag(1, {.translateX = 600}),
           PlaceTag(2, kSprite, "b"),
           ShowFrameTag(),
           ActionTag(Script([](Actions& a) {
             TraceJoin(a, {Str("three "), Mem("a", "_x"), Str(" "), Var("b")});
             a.GotoFrame(0).Op(0x07);
           })),
           ShowFrameTag(),
       });
     },
     3,
     {"one undefined 0 undefined", "three 30 _level0.b", "one kept 0 undefined"}},
    {"loop_wrap_removes_later_placements_and_keeps_the_first",
     8,
     [] {
       // Seven ticks play frames 1, 2, 3, 1, 2, 3, 1; each wrap to frame 1 keeps a with its tag
       // and removes b, which frame 2 placed.
       return WithSprite({
           PlaceTag(1, kSprite, "a"),
           ActionTag(Script([](Actions& a) {
             TraceJoin(a, {Mem("a", "tag"), Str(" "), Var("b")});
             Set(a, "a.tag", Str("looped"));
           })),
           ShowFrameTag(),
           PlaceTag(2, kSprite, "b"),
           ShowFrameTag(),
           ActionTag(Script([](Actions& a) {
             TraceJoin(a, {Str("last "), Var("b")});
           })),
           ShowFrameTag(),
       });
     },
     7,
     {"undefined undefined", "last _level0.b", "looped undefined", "last _level0.b",
      "looped undefined"}},
    {"clip_moved_by_script_stays_put",
     8,
     [] {
       // Once a script sets a._x to 50, the later MoveTags on depth 1 no longer move a.
       return WithSprite({
           PlaceTag(1, kSprite, "a"),
           ActionTag(Script([](Actions& a) { Set(a, "a._x", Num(50)); })),
           ShowFrameTag(),
           MoveTag(1, {.translateX = 2000}),
           ShowFrameTag(),
           MoveTag(1, {.translateX = 4000}),
           ActionTag(Script([](Actions& a) {
             a.GetVariable("a._x").Trace();
             a.Op(0x07);
           })),
           ShowFrameTag(),
       });
     },
     3,
     {"50"}},
    {"renamed_clip_found_by_its_new_name_then_removed",
     8,
     [] {
       // After the rename only n finds the clip, m and, at version 8, N are undefined, and after
       // removeMovieClip n is undefined too.
       return WithSprite(
           {ActionTag(Script([](Actions& a) {
              CallOn(a, Var("this"), "createEmptyMovieClip", {Str("m"), Num(1)}).Op(0x17);
              Set(a, "m._name", Str("n"));
              TraceJoin(a, {Mem("n", "_name"), Str(" "), Var("m"), Str(" "), Var("N")});
              CallOn(a, Var("n"), "removeMovieClip").Op(0x17);
              TraceJoin(a, {Str("after "), Var("n")});
            })),
            ShowFrameTag()});
     },
     1,
     {"n undefined undefined", "after undefined"}},
    {"names_ignore_case_before_version_7",
     6,
     [] {
       // At version 6 M finds m and bIG finds the renamed clip; m no longer resolves and joins as
       // an empty string, where version 8 writes undefined.
       return WithSprite(
           {ActionTag(Script([](Actions& a) {
              CallOn(a, Var("this"), "createEmptyMovieClip", {Str("m"), Num(1)}).Op(0x17);
              Set(a, "M._name", Str("Big"));
              TraceJoin(a, {Mem("bIG", "_name"), Str(" "), Var("m")});
            })),
            ShowFrameTag()});
     },
     1,
     {"Big "}},
    {"swapped_timeline_clips_stay_where_scripts_put_them",
     8,
     [] {
       // After swapDepths both clips are still found by name, and the MoveTag on depth 1 moves
       // neither, so both _x stay 0.
       return WithSprite({
           PlaceTag(1, kSprite, "a"),
           PlaceTag(2, kSprite, "b"),
           ActionTag(
               Script([](Actions& a) { CallOn(a, Var("a"), "swapDepths", {Var("b")}).Op(0x17); })),
           ShowFrameTag(),
           ActionTag(Script([](Actions& a) {
             TraceJoin(a, {Var("a"), Str(" "), Var("b")});
             CallOn(a, Var("a"), "getDepth").Trace();
           })),
           ShowFrameTag(),
           MoveTag(1, {.translateX = 2000}),
           ActionTag(Script([](Actions& a) {
             TraceJoin(a, {Mem("a", "_x"), Str(" "), Mem("b", "_x")});
             a.Op(0x07);
           })),
           ShowFrameTag(),
       });
     },
     3,
     {"_level0.a _level0.b", "-16382", "0 0"}},
    {"deepest_of_two_same_names_wins_until_removed",
     8,
     [] {
       // With two children named x, the one at depth 5 answers to x until it is removed, then the
       // one at depth 1 does.
       return WithSprite(
           {ActionTag(Script([](Actions& a) {
              CallOn(a, Var("this"), "createEmptyMovieClip", {Str("x"), Num(1)}).Op(0x17);
              CallOn(a, Var("this"), "createEmptyMovieClip", {Str("x"), Num(5)}).Op(0x17);
              CallOn(a, Var("x"), "getDepth").Trace();
              CallOn(a, Var("x"), "removeMovieClip").Op(0x17);
              CallOn(a, Var("x"), "getDepth").Trace();
            })),
            ShowFrameTag()});
     },
     1,
     {"5", "1"}},
};

class TimelineTest : public ::testing::TestWithParam<TimelineCase> {};

// Each case loads its newly built tags into a new engine and compares every trace, in order.
TEST_P(TimelineTest, TracesMatch) {
  const TimelineCase& c = GetParam();
  TraceRecorder host;
  Engine engine(host);
  engine.Load(MovieOf(c.version, c.tags()));
  for (int i = 0; i < c.ticks; ++i) engine.Tick();
  EXPECT_EQ(host.traces, c.traces) << c.name;
}

// Test names come from the case names, which use only letters and underscores for that reason.
INSTANTIATE_TEST_SUITE_P(Timeline, TimelineTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vantrel::player
