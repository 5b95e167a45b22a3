// Buttons and clips with mouse handlers follow the mouse: hit tests against the shapes
// themselves, the topmost target, the transitions' actions and the states drawn.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/player/engine.h"
#include "core/render/hit_test.h"
#include "core/render/shape_parser.h"
#include "core/sound/mixer.h"
#include "render_fixture.h"

namespace vantrel::render::testing {
namespace {

using player::testing::Actions;

// Tag codes handed to MovieWith and Movie::Tag with the bodies built below.
constexpr int kDefineShape3 = 32, kDefineShape4 = 83, kDefineButton = 7, kDefineButton2 = 34,
              kDefineButtonCxform = 23, kDefineSprite = 39, kPlaceObject2 = 26, kDoAction = 12;
// Opaque ARGB colours; rendered pixels are compared to them with Near.
constexpr uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kWhite = 0xFFFFFFFF,
                   kBlack = 0xFF000000;

// A 200 x 200 pixel square at the origin with a 100 x 100 hole in its middle: both outlines
// turn the same way, so the hole is one only under the even-odd rule.
Bytes Ring(int code, uint16_t id, uint32_t color, uint8_t shape4Flags = 0) {
  // Shape coordinates are twips, 20 to a pixel: the outer rectangle spans 0..4000 (0..200 pixels)
  // and the hole 1000..3000 (50..150 pixels), so the tests press at 180 on the band and 100 in the
  // hole.
  Records records;
  records.Rect(0, 0, 4000, 4000, 0, 1).Rect(1000, 1000, 3000, 3000, 0, 1);
  // shape4Flags is handed on to the tag; the fill-rule test passes 0x04 with DefineShape4 to get
  // the non-zero rule.
  return ShapeTag(code, id, {SolidFill(color)}, {}, records, {0, 4000, 0, 4000}, shape4Flags);
}

Bytes Square(uint16_t id, uint32_t color) {
  Records records;
  // 2000 twips: a 100 x 100 pixel square from the shape's origin.
  records.Rect(0, 0, 2000, 2000, 0, 1);
  return ShapeTag(kDefineShape3, id, {SolidFill(color)}, {}, records, {0, 2000, 0, 2000});
}

struct ButtonRecord {
  uint8_t states;  // 1 up, 2 over, 4 down, 8 hit
  uint16_t character;
};

// One condition block of a DefineButton2: the bits of conditions choose the transitions, or the
// key, that run an action tracing trace.
struct CondAction {
  uint16_t conditions;
  std::string trace;
};

// DefineButton2 whose actions trace the text given for each condition.
Bytes Button2(uint16_t id, const std::vector<ButtonRecord>& records,
              const std::vector<CondAction>& actions) {
  // Written in order: id, a flags byte, the offset to the first condition block, the button
  // records closed by a zero byte, then the condition blocks.
  BitWriter w;
  w.U16(id);
  w.Byte(0);
  Bytes parts;
  for (const ButtonRecord& record : records) {
    // Each record: state bits, character id, a 16-bit value, an identity matrix, byte alignment,
    // then a colour transform with neither part.
    BitWriter r;
    r.Byte(record.states);
    r.U16(record.character);
    r.U16(1);
    WriteMatrix(r, {});
    r.Align();
    r.Byte(0);  // a colour transform with neither part
    Bytes bytes = r.Take();
    parts.insert(parts.end(), bytes.begin(), bytes.end());
  }
  parts.push_back(0);
  // The offset is measured from its own field, so it counts its two bytes plus the records and
  // their closing byte.
  w.U16(static_cast<uint32_t>(parts.size() + 2));
  w.Append(parts);
  for (size_t i = 0; i < actions.size(); ++i) {
    Bytes code = Actions().TraceText(actions[i].trace).Build();
    bool last = i + 1 == actions.size();
    // Each block starts with its own size up to the next block, its four header bytes included;
    // the last writes 0 there, which ends the list.
    w.U16(last ? 0 : static_cast<uint32_t>(code.size() + 4));
    w.U16(actions[i].conditions);
    w.Append(code);
  }
  return w.Take();
}

// Every transition bit traces its own name, so a test reads which transitions fired and in what
// order.
const std::vector<CondAction> kTraceAll = {
    {0x0001, "rollOver"}, {0x0002, "rollOut"},  {0x0004, "press"},         {0x0008, "release"},
    {0x0010, "dragOut"},  {0x0020, "dragOver"}, {0x0040, "releaseOutside"}};

// Keeps every trace in order and drops FSCommands.
class TraceHost : public player::EngineHost {
 public:
  void OnFSCommand(const std::string&, const std::string&) override {}
  void OnTrace(const std::string& text) override { traces.push_back(text); }
  std::vector<std::string> traces;
};

// The movie plays its first frame; the tests move and press the mouse and read the traces.
class Pointer {
 public:
  // host_ is declared before engine_, so it exists when the engine takes it. The single Tick plays
  // the first frame, placing the characters and running its scripts before any step; the canvas
  // matches the 550 x 400 display so Pixel indexes it by stage pixel.
  explicit Pointer(player::testing::Movie movie) : engine_(host_) {
    engine_.Load(movie.Build());
    engine_.SetDisplaySize(550, 400);
    engine_.Tick();
    canvas_.Resize(550, 400);
  }
  // Swaps the collected traces out, leaving the host empty, so each call returns only what
  // happened since the one before.
  std::vector<std::string> Take() {
    std::vector<std::string> out;
    out.swap(host_.traces);
    return out;
  }
  player::Engine& Engine() { return engine_; }
  // Renders the whole stage anew on every call, so the pixel reflects all input so far; the canvas
  // is row-major, index y × width + x.
  uint32_t Pixel(int x, int y) {
    renderer_.Render(engine_, canvas_, engine_.BackgroundColor());
    return canvas_.pixels[static_cast<size_t>(y) * canvas_.width + x];
  }

 private:
  TraceHost host_;
  player::Engine engine_;
  Renderer renderer_;
  Canvas canvas_;
};

using Trace = std::vector<std::string>;

// The ring's hole is empty under even-odd (DefineShape3) and filled under non-zero (DefineShape4
// with flag 0x04). Points are twips: 2000, 2000 is the hole's centre, 3500, 3900 lies on the band,
// and 4500 lies past the 4000 edge.
TEST(ShapeHitTest, FillRuleDecidesHoles) {
  struct Case {
    const char* name;
    int code;
    uint8_t flags;
    double x, y;
    bool hit;
  };
  const Case cases[] = {
      {"ring even-odd", kDefineShape3, 0, 500, 500, true},
      {"hole even-odd", kDefineShape3, 0, 2000, 2000, false},
      {"outside", kDefineShape3, 0, 4500, 2000, false},
      {"hole non-zero", kDefineShape4, 0x04, 2000, 2000, true},
      {"ring non-zero", kDefineShape4, 0x04, 3500, 3900, true},
  };
  for (const Case& c : cases) {
    Bytes tag = Ring(c.code, 1, kRed, c.flags);
    // ParseShape takes the body after the two-byte character id, hence subspan(2).
    Shape shape = ParseShape(c.code, std::span<const uint8_t>(tag).subspan(2));
    EXPECT_EQ(ShapeContains(shape, {c.x, c.y}), c.hit) << c.name;
  }
}

TEST(ShapeHitTest, LinesAreHitWithinHalfTheirWidth) {
  Records records;
  records.Move(0, 0, 0, 0, 1).Line(4000, 0);
  Bytes tag = ShapeTag(kDefineShape3, 1, {}, {Line3(200, kBlack)}, records);
  Shape shape = ParseShape(kDefineShape3, std::span<const uint8_t>(tag).subspan(2));
  // The line is 200 twips wide, so it is hit up to 100 twips from its centre: 90 away hits, 150
  // misses.
  EXPECT_TRUE(ShapeContains(shape, {2000, 90}));
  EXPECT_FALSE(ShapeContains(shape, {2000, 150}));
}

// A ring button "b" at depth 1 (over: a green square, down: a blue one); a plain green square
// over its corner at depth 2.
player::testing::Movie RingButtonMovie(std::vector<std::pair<int, Bytes>> more = {}) {
  // Button 10 shows the ring as up and hit state, square 2 as over and square 3 as down. The green
  // square at depth 2 is moved by -1000 twips, covering pixels -50..50 over the ring's top-left
  // corner.
  std::vector<std::pair<int, Bytes>> tags = {
      {kDefineShape3, Ring(kDefineShape3, 1, kRed)},
      {kDefineShape3, Square(2, kGreen)},
      {kDefineShape3, Square(3, kBlue)},
      {kDefineButton2, Button2(10, {{0x01 | 0x08, 1}, {0x02, 2}, {0x04, 3}}, kTraceAll)},
      {kPlaceObject2, PlaceTag({.depth = 1, .character = 10, .name = "b"})},
      {kPlaceObject2, PlaceTag({.depth = 2, .character = 2, .matrix = {1, 0, 0, 1, -1000, -1000}})},
  };
  // Extra tags come after the placements, so a DoAction among them runs with "b" and the other
  // names already on the stage.
  tags.insert(tags.end(), more.begin(), more.end());
  return MovieWith(tags);
}

TEST(ButtonEvents, TransitionsRunTheirActions) {
  struct Step {
    char what;  // m: move to x, y; d: press; u: release
    double x, y;
    Trace expected;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
  };
  // Pixels: 180, 180 is on the ring, 100, 100 in its hole, 300, 300 off it, 20, 20 under the green
  // square. A press that began outside keeps the button idle while the mouse crosses it; only the
  // release makes it roll over.
  const std::vector<Case> cases = {
      {"click",
       {{'m', 180, 180, {"rollOver"}},
        {'d', 0, 0, {"press"}},
        {'u', 0, 0, {"release"}},
        {'m', 300, 300, {"rollOut"}}}},
      {"the hole misses", {{'m', 100, 100, {}}, {'d', 0, 0, {}}, {'u', 0, 0, {}}}},
      {"a plain shape above lets the mouse through", {{'m', 20, 20, {"rollOver"}}}},
      {"release outside",
       {{'m', 180, 180, {"rollOver"}},
        {'d', 0, 0, {"press"}},
        {'m', 100, 100, {"dragOut"}},
        {'m', 190, 190, {"dragOver"}},
        {'m', 300, 300, {"dragOut"}},
        {'u', 0, 0, {"releaseOutside"}},
        {'m', 180, 180, {"rollOver"}}}},
      {"a press outside leaves the button idle until it ends",
       {{'m', 300, 300, {}}, {'d', 0, 0, {}}, {'m', 180, 180, {}}, {'u', 0, 0, {"rollOver"}}}},
  };
  for (const Case& c : cases) {
    Pointer pointer(RingButtonMovie());
    // A fresh movie per case; the first Take throws away what frame 1 traced.
    pointer.Take();
    for (size_t i = 0; i < c.steps.size(); ++i) {
      const Step& step = c.steps[i];
      if (step.what == 'm') pointer.Engine().MouseMove(step.x, step.y);
      if (step.what == 'd') pointer.Engine().MouseDown();
      if (step.what == 'u') pointer.Engine().MouseUp();
      EXPECT_EQ(pointer.Take(), step.expected) << c.name << ", step " << i;
    }
  }
}

// DefineSound: a second of one level, uncompressed 16-bit mono at 44.1 kHz.
Bytes LevelSound(uint16_t id, int16_t level) {
  BitWriter w;
  w.U16(id);
  w.Byte(0x3E);
  w.U16(44100);
  w.U16(0);
  // Every one of the 44100 samples is level, so the sound stays flat for its whole second.
  for (int i = 0; i < 44100; ++i) w.U16(static_cast<uint16_t>(level));
  return w.Take();
}

TEST(ButtonEvents, TransitionsPlayTheButtonsSounds) {
  constexpr int kDefineSound = 14, kDefineButtonSound = 17;
  BitWriter sounds;
  sounds.U16(10);
  // DefineButtonSound for button 10: one sound id per transition, each followed by a zero byte, in
  // the order the comment gives.
  for (uint16_t id : {21, 22, 23, 24}) {  // roll out, roll over, press, release
    sounds.U16(id);
    sounds.Byte(0);
  }
  Pointer pointer(RingButtonMovie({{kDefineSound, LevelSound(21, 1)},
                                   {kDefineSound, LevelSound(22, 10)},
                                   {kDefineSound, LevelSound(23, 100)},
                                   {kDefineSound, LevelSound(24, 1000)},
                                   {kDefineButtonSound, sounds.Take()}}));
  auto mixer = std::make_shared<sound::Mixer>();
  pointer.Engine().SetMixer(mixer);
  // Mixes one stereo frame and returns its first channel. Each sound is flat and lasts a second,
  // so the value is the sum of the levels still playing: rolling over gives 10, the press adds 100
  // for 110, the release 1000 for 1110, and rolling out 1 for 1111.
  auto heard = [&] {
    int16_t frame[2];
    mixer->Mix(frame);
    return frame[0];
  };
  pointer.Engine().MouseMove(180, 180);
  EXPECT_EQ(heard(), 10);
  pointer.Engine().MouseDown();
  EXPECT_EQ(heard(), 110);
  pointer.Engine().MouseUp();
  EXPECT_EQ(heard(), 1110);
  pointer.Engine().MouseMove(300, 300);
  EXPECT_EQ(heard(), 1111);
}

TEST(ButtonEvents, StatesAreDrawnAndTheHandShows) {
  Pointer pointer(RingButtonMovie());
  // 180, 20 is on the ring's top band and 75, 75 in its hole, where the white background shows.
  // Rolling over swaps the ring for the green over square, which covers 75, 75 and leaves 180, 20
  // white; pressing at 20, 180 shows the blue down square.
  EXPECT_TRUE(Near(pointer.Pixel(180, 20), kRed));
  EXPECT_TRUE(Near(pointer.Pixel(75, 75), kWhite));
  pointer.Engine().MouseMove(180, 180);
  EXPECT_TRUE(pointer.Engine().HandCursor());
  EXPECT_TRUE(Near(pointer.Pixel(75, 75), kGreen));
  EXPECT_TRUE(Near(pointer.Pixel(180, 20), kWhite));
  pointer.Engine().MouseMove(20, 180);
  pointer.Engine().MouseDown();
  EXPECT_TRUE(Near(pointer.Pixel(75, 75), kBlue));
  pointer.Engine().MouseUp();
  pointer.Engine().MouseMove(300, 300);
  EXPECT_FALSE(pointer.Engine().HandCursor());
  EXPECT_TRUE(Near(pointer.Pixel(180, 20), kRed));
}

TEST(ButtonEvents, EnabledAndUseHandCursor) {
  Actions disable;
  disable.Push("b").Op(0x1C).Push("enabled").PushBool(false).Op(0x4F);
  Pointer disabled(RingButtonMovie({{kDoAction, disable.Build()}}));
  // With enabled false on b neither the roll over nor the press traces, and the hand never shows.
  disabled.Engine().MouseMove(180, 180);
  disabled.Engine().MouseDown();
  EXPECT_EQ(disabled.Take(), Trace{});
  EXPECT_FALSE(disabled.Engine().HandCursor());

  Actions noHand;
  noHand.Push("b").Op(0x1C).Push("useHandCursor").PushBool(false).Op(0x4F);
  Pointer arrow(RingButtonMovie({{kDoAction, noHand.Build()}}));
  // With useHandCursor false the pointer stays an arrow but rollOver still runs.
  arrow.Engine().MouseMove(180, 180);
  EXPECT_EQ(arrow.Take(), Trace{"rollOver"});
  EXPECT_FALSE(arrow.Engine().HandCursor());
}

// A sprite of a square, "c" at depth 3 over the ring's corner, with onPress and onRelease
// methods (or none); the topmost target takes the mouse.
TEST(ButtonEvents, ClipsWithHandlersAreButtonsAndTheTopmostWins) {
  // Sprite 20's body: its id, a frame count of 1, then its own tags, the first placing square 2.
  Bytes sprite;
  Put16(sprite, 20);
  Put16(sprite, 1);
  for (const Bytes& tag : {player::testing::Movie::Tag(kPlaceObject2, PlaceTag({.character = 2})),
                           player::testing::Movie::Tag(1, {}), player::testing::Movie::Tag(0, {})})
    sprite.insert(sprite.end(), tag.begin(), tag.end());

  Actions handlers;
  // Each handler is an anonymous function stored as a member of c by the frame's script.
  for (const char* method : {"onPress", "onRelease"}) {
    handlers.GetVariable("c").Push(method);
    handlers.Function("", {}, Actions().TraceText(std::string("c ") + method));
    handlers.Op(0x4F);
  }
  struct Case {
    const char* name;
    bool withHandlers;
    Trace expected;
  };
  const Case cases[] = {
      {"the clip above takes it", true, {"c onPress", "c onRelease"}},
      {"a clip without handlers lets it through", false, {"rollOver", "press", "release"}},
  };
  // c sits at 3000 twips (150 pixels), so its square covers 150..250 both ways and 180, 180 lies
  // on both c and the ring, with c above at depth 3. Without handlers c is no target and the ring
  // gets all three events.
  for (const Case& c : cases) {
    std::vector<std::pair<int, Bytes>> more = {
        {kDefineSprite, sprite},
        {kPlaceObject2,
         PlaceTag({.depth = 3, .character = 20, .matrix = {1, 0, 0, 1, 3000, 3000}, .name = "c"})}};
    if (c.withHandlers) more.push_back({kDoAction, handlers.Build()});
    Pointer pointer(RingButtonMovie(more));
    pointer.Take();
    pointer.Engine().MouseMove(180, 180);
    pointer.Engine().MouseDown();
    pointer.Engine().MouseUp();
    EXPECT_EQ(pointer.Take(), c.expected) << c.name;
  }
}

TEST(ButtonEvents, DefineButtonReleasesAndTakesItsColourTransform) {
  // A DefineButton: id 11, one record with all four state bits 0x0F for character 1, an identity
  // matrix, a zero byte closing the records, then actions that run only on release.
  BitWriter w;
  w.U16(11);
  w.Byte(0x0F);
  w.U16(1);
  w.U16(1);
  WriteMatrix(w, {});
  w.Byte(0);
  w.Append(Actions().TraceText("old release").Build());
  // Red times 0 plus 255 blue: blue.
  BitWriter cx;
  // DefineButtonCxform for button 11: both parts flagged, 10-bit fields, multipliers 0, 256, 256
  // and additions 0, 0, 255, so the red ring's red is multiplied away and only the added blue
  // remains.
  cx.U16(11);
  cx.Bits(1, 1);
  cx.Bits(1, 1);
  cx.Bits(10, 4);
  for (int v : {0, 256, 256, 0, 0, 255}) cx.Signed(v, 10);
  Pointer pointer(MovieWith({{kDefineShape3, Ring(kDefineShape3, 1, kRed)},
                             {kDefineButton, w.Take()},
                             {kDefineButtonCxform, cx.Take()},
                             {kPlaceObject2, PlaceTag({.depth = 1, .character = 11})}}));
  EXPECT_TRUE(Near(pointer.Pixel(20, 20), kBlue));
  pointer.Engine().MouseMove(20, 20);
  pointer.Engine().MouseDown();
  // The press traces nothing, since the only actions belong to the release.
  EXPECT_EQ(pointer.Take(), Trace{});
  pointer.Engine().MouseUp();
  EXPECT_EQ(pointer.Take(), Trace{"old release"});
}

// The ring button at the top left and a square one right of it: Tab goes in reading order and
// round again, Shift+Tab back, Enter and Space press and release the focused button.
TEST(ButtonFocus, TabMovesTheYellowFrameAndEnterPresses) {
  // Button 12 uses square 2 for up and hit (0x09) and sits at 6000 twips, covering pixels 300..400
  // across and 0..100 down.
  Pointer pointer(RingButtonMovie(
      {{kDefineButton2,
        Button2(12, {{0x09, 2}}, {{0x0004, "second press"}, {0x0008, "second release"}})},
       {kPlaceObject2, PlaceTag({.depth = 3, .character = 12, .matrix = {1, 0, 0, 1, 6000, 0}})}}));
  constexpr uint32_t kYellow = 0xFFFFFF00;
  constexpr int kTab = 9, kEnter = 13, kSpace = 32, kShift = 16;
  player::Engine& engine = pointer.Engine();
  pointer.Take();
  EXPECT_TRUE(Near(pointer.Pixel(100, 198), kRed));
  struct Step {
    std::vector<int> keys;  // pressed in turn, released at the end
    Trace expected;
    int frameX, frameY;  // a pixel of the yellow frame, three pixels wide inside the bounds
  };
  // 100, 198 is inside the ring's bottom edge (bounds 0..200), 350, 98 inside the square's
  // (300..400, 0..100). The third Tab wraps to the ring, checked on its right edge at 198, 100,
  // and Shift+Tab goes back to the square's left edge at 301.
  const std::vector<Step> steps = {
      {{kTab, kEnter}, {"press", "release"}, 100, 198},
      {{kTab, kSpace}, {"second press", "second release"}, 350, 98},
      {{kTab, kEnter}, {"press", "release"}, 198, 100},
      {{kShift, kTab, kEnter}, {"second press", "second release"}, 301, 50},
  };
  for (size_t i = 0; i < steps.size(); ++i) {
    // All keys of a step go down before any comes up, so Shift is held while Tab goes down; only
    // Space passes a character.
    for (int key : steps[i].keys) engine.KeyDown(key, key == kSpace ? ' ' : 0);
    for (int key : steps[i].keys) engine.KeyUp(key, 0);
    EXPECT_EQ(pointer.Take(), steps[i].expected) << "step " << i;
    EXPECT_TRUE(Near(pointer.Pixel(steps[i].frameX, steps[i].frameY), kYellow)) << "step " << i;
  }
}

TEST(ButtonFocus, KeyPressRunsTheButtonsThatWaitForTheKey) {
  // Key conditions sit in the bits from 9 up: the character's code for 'a', 1 for the left key.
  constexpr uint16_t kKeyA = 'a' << 9, kKeyLeft = 1 << 9;
  Pointer pointer(
      MovieWith({{kDefineShape3, Square(2, kGreen)},
                 {kDefineButton2, Button2(12, {{0x09, 2}}, {{kKeyA, "a"}, {kKeyLeft, "left"}})},
                 {kPlaceObject2, PlaceTag({.depth = 1, .character = 12})}}));
  pointer.Take();
  struct Case {
    int keyCode, ascii;
    Trace expected;
  };
  // Key 65 with character 'a' matches and with 'A' does not, so the match follows the character;
  // key 37 with no character matches the left condition; 'b' matches neither.
  const Case cases[] = {{65, 'a', {"a"}}, {65, 'A', {}}, {37, 0, {"left"}}, {66, 'b', {}}};
  for (const Case& c : cases) {
    pointer.Engine().KeyDown(c.keyCode, c.ascii);
    pointer.Engine().KeyUp(c.keyCode, c.ascii);
    EXPECT_EQ(pointer.Take(), c.expected) << c.keyCode << " " << c.ascii;
  }
}

// Sprite 20 shows the 100 x 100 green square; sprite 21 holds a square button (12) that traces
// "second press" and "second release".
Bytes SpriteOf(uint16_t id, uint16_t character) {
  Bytes sprite;
  Put16(sprite, id);
  Put16(sprite, 1);
  for (const Bytes& tag :
       {player::testing::Movie::Tag(kPlaceObject2, PlaceTag({.character = character})),
        player::testing::Movie::Tag(1, {}), player::testing::Movie::Tag(0, {})})
    sprite.insert(sprite.end(), tag.begin(), tag.end());
  return sprite;
}

// obj.method(numbers...), its result dropped.
Actions& CallOn(Actions& a, const std::string& object, const std::string& method,
                const std::vector<double>& args = {}) {
  // Arguments are pushed last first, then their count, so the first argument sits just under the
  // count.
  for (auto it = args.rbegin(); it != args.rend(); ++it) a.PushDouble(*it);
  a.PushInt(static_cast<int32_t>(args.size())).GetVariable(object).Push(method);
  return a.Op(0x52).Op(0x17);
}

Actions& SetMember(Actions& a, const std::string& object, const std::string& name,
                   const std::function<void(Actions&)>& value) {
  // Pushes the object and member name, lets value push the new value, then stores it.
  a.GetVariable(object).Push(name);
  value(a);
  return a.Op(0x4F);
}

Actions& SetHandler(Actions& a, const std::string& object, const std::string& name,
                    const Actions& body) {
  // The stored value is an anonymous function with no parameters whose body is body.
  return SetMember(a, object, name, [&](Actions& v) { v.Function("", {}, body); });
}

// trace(object.a + " " + object.b + ...)
Actions& TraceMembers(Actions& a, const std::string& object,
                      const std::vector<std::string>& names) {
  // Builds the string left to right: for {"_x", "_y"} it pushes _x and a space and joins them,
  // then pushes _y and joins it on. The separator follows every name but the last, so an empty
  // last member still leaves a trailing space, as in "550 320 ".
  for (size_t i = 0; i < names.size(); ++i) {
    a.GetVariable(object).Push(names[i]).Op(0x4E);
    if (i > 0) a.Op(0x47);
    if (i + 1 < names.size()) a.Push(" ").Op(0x47);
  }
  return a.Trace();
}

// The ring button "b" (0..200 pixels), a square button "s" right of it (300..400, 0..100),
// clip "c" (300..400 both ways), clip "pad" (400..500, 100..200) and clip "box" holding a
// square button (0..100, 300..400); then the script.
player::testing::Movie StageMovie(const Actions& script) {
  // Positions in twips give pixels: s at 300, 0, c at 300, 300, pad at 400, 100, box at 0, 300.
  // The script's DoAction comes after every placement, so all five names exist when it runs.
  return RingButtonMovie({
      {kDefineButton2,
       Button2(12, {{0x09, 2}}, {{0x0004, "second press"}, {0x0008, "second release"}})},
      {kPlaceObject2, PlaceTag({.depth = 3,
                                .character = 12,
                                .matrix = {1, 0, 0, 1, 6000, 0},
                                .name = "s"})},
      {kDefineSprite, SpriteOf(20, 2)},
      {kDefineSprite, SpriteOf(21, 12)},
      {kPlaceObject2, PlaceTag({.depth = 4,
                                .character = 20,
                                .matrix = {1, 0, 0, 1, 6000, 6000},
                                .name = "c"})},
      {kPlaceObject2, PlaceTag({.depth = 5,
                                .character = 20,
                                .matrix = {1, 0, 0, 1, 8000, 2000},
                                .name = "pad"})},
      {kPlaceObject2, PlaceTag({.depth = 6,
                                .character = 21,
                                .matrix = {1, 0, 0, 1, 0, 6000},
                                .name = "box"})},
      {kDoAction, script.Build()},
  });
}

// startDrag from the method and from the action, with and without the centre locked and
// limits; the drag ends with stopDrag and _droptarget names the clip under the mouse.
TEST(Dragging, TheClipFollowsTheMouse) {
  struct Case {
    const char* name;
    std::function<void(Actions&)> start;
    std::vector<std::pair<double, double>> moves;
    Trace expected;
  };
  // startDrag called as a method: lock first, then left, top, right, bottom.
  auto method = [](std::vector<double> args) {
    return [args](Actions& a) { CallOn(a, "c", "startDrag", args); };
  };
  // The action pops the target, the lock, the limit flag, then bottom, right, top, left.
  auto action = [](bool lock, std::vector<double> limits) {
    return [lock, limits](Actions& a) {
      // Limits are pushed in the order listed, so the last listed is popped first as the bottom.
      for (double limit : limits) a.PushDouble(limit);
      a.PushBool(!limits.empty()).PushBool(lock).Push("c").Op(0x27);
    };
  };
  // Without the lock c keeps its 300, 300 offset from the mouse: a move to 250, 20 puts it at 550,
  // 320. Locked, its origin sits on the mouse, over pad at 450, 150. With limits 0, 0, 200, 100
  // that move is held to 200, 100 while _droptarget still names pad.
  const std::vector<Case> cases = {
      {"the offset from the mouse is kept", method({0}),
       {{250, 20}, {260, 250}},
       {"550 320 ", "560 550 "}},
      {"the centre is locked", method({1}), {{450, 150}}, {"450 150 /pad"}},
      {"limits", method({1, 0, 0, 200, 100}), {{450, 150}, {20, 250}},
       {"200 100 /pad", "20 100 "}},
      {"the action, limits given right to left", action(true, {200, 100, 0, 0}), {{450, 150}},
       {"200 100 /pad"}},
      {"the ring button's timeline", method({1}), {{180, 180}}, {"180 180 /", "rollOver"}},
  };
  for (const Case& c : cases) {
    Actions script;
    Actions follow;
    // Set before startDrag so every move, the first included, traces where c is and what lies
    // under it.
    SetHandler(script, "c", "onMouseMove", TraceMembers(follow, "c", {"_x", "_y", "_droptarget"}));
    c.start(script);
    Pointer pointer(StageMovie(script));
    pointer.Take();
    Trace traces;
    for (auto [x, y] : c.moves) {
      pointer.Engine().MouseMove(x, y);
      // Traces are gathered across moves, since each Take empties the host.
      for (const std::string& line : pointer.Take()) traces.push_back(line);
    }
    EXPECT_EQ(traces, c.expected) << c.name;
  }
}

TEST(Dragging, StopDragEndsTheDrag) {
  Actions script;
  Actions follow;
    SetHandler(script, "c", "onMouseMove", TraceMembers(follow, "c", {"_x", "_y", "_droptarget"}));
  // The onMouseDown handler ends the drag, so the move to 20, 20 traces c still at 450, 150 over
  // pad, and its square stays at 450..550, 150..250, where 520, 220 is green.
  SetHandler(script, "c", "onMouseDown", Actions().Op(0x28));
  CallOn(script, "c", "startDrag", {1});
  Pointer pointer(StageMovie(script));
  pointer.Take();
  pointer.Engine().MouseMove(450, 150);
  pointer.Engine().MouseDown();
  pointer.Engine().MouseMove(20, 20);
  EXPECT_EQ(pointer.Take(), (Trace{"450 150 /pad", "450 150 /pad"}));
  EXPECT_TRUE(Near(pointer.Pixel(520, 220), kGreen));
}

TEST(HitArea, AnotherClipTakesTheMouse) {
  Actions script;
  SetHandler(script, "c", "onPress", Actions().TraceText("c press"));
  // c's hitArea is pad, made invisible: a press on c's own square at 350, 350 does nothing, on
  // pad's area at 450, 150 it reaches c, and 600, 150 is on neither.
  SetMember(script, "c", "hitArea", [](Actions& v) { v.GetVariable("pad"); });
  SetMember(script, "pad", "_visible", [](Actions& v) { v.PushBool(false); });
  struct Case {
    double x, y;
    Trace expected;
  };
  const Case cases[] = {{350, 350, {}}, {450, 150, {"c press"}}, {600, 150, {}}};
  for (const Case& c : cases) {
    Pointer pointer(StageMovie(script));
    pointer.Take();
    pointer.Engine().MouseMove(c.x, c.y);
    pointer.Engine().MouseDown();
    EXPECT_EQ(pointer.Take(), c.expected) << c.x << ", " << c.y;
  }
}

// Tab then Enter, four times: the traces show which one had the focus each time.
TEST(TabOrder, TabIndexTabEnabledAndTabChildren) {
  constexpr int kTab = 9, kEnter = 13;
  const Trace ring = {"press", "release"}, square = {"second press", "second release"},
              clip = {"c press"};
  struct Case {
    const char* name;
    std::function<void(Actions&)> script;
    std::vector<Trace> expected;
  };
  auto number = [](double n) { return [n](Actions& v) { v.PushDouble(n); }; };
  auto flag = [](bool b) { return [b](Actions& v) { v.PushBool(b); }; };
  // Reading order is ring b, square s, box's square button, then c. With tabIndex on b and c only
  // the focus goes c, b and round again; tabEnabled false on box still leaves its button in the
  // order.
  const std::vector<Case> cases = {
      {"reading order", [](Actions&) {}, {ring, square, square, clip}},
      {"tabIndex leaves out those without one",
       [&](Actions& a) {
         SetMember(a, "b", "tabIndex", number(2));
         SetMember(a, "c", "tabIndex", number(1));
       },
       {clip, ring, clip, ring}},
      {"tabEnabled false", [&](Actions& a) { SetMember(a, "s", "tabEnabled", flag(false)); },
       {ring, square, clip, ring}},
      {"tabChildren false", [&](Actions& a) { SetMember(a, "box", "tabChildren", flag(false)); },
       {ring, square, clip, ring}},
      {"tabEnabled false keeps the children",
       [&](Actions& a) { SetMember(a, "box", "tabEnabled", flag(false)); },
       {ring, square, square, clip}},
  };
  for (const Case& c : cases) {
    Actions script;
    SetHandler(script, "c", "onPress", Actions().TraceText("c press"));
    c.script(script);
    Pointer pointer(StageMovie(script));
    pointer.Take();
    for (size_t i = 0; i < c.expected.size(); ++i) {
      // Each Tab moves the focus and Enter presses the focused target, whose trace tells which one
      // it is.
      for (int key : {kTab, kEnter}) {
        pointer.Engine().KeyDown(key, 0);
        pointer.Engine().KeyUp(key, 0);
      }
      EXPECT_EQ(pointer.Take(), c.expected[i]) << c.name << ", Tab " << i;
    }
  }
}

TEST(FocusRect, GlobalAndPerClip) {
  constexpr uint32_t kYellow = 0xFFFFFF00;
  constexpr int kTab = 9;
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, bool>> settings;  // clip ("" for the root), _focusrect
    bool ringFramed, squareFramed;
  };
  // The first Tab frames the ring and the second the square; a clip's own _focusrect overrides the
  // one set on the root.
  const Case cases[] = {
      {"shown", {}, true, true},
      {"hidden for all", {{"", false}}, false, false},
      {"hidden for one", {{"b", false}}, false, true},
      {"shown for one against the global", {{"", false}, {"s", true}}, false, true},
  };
  for (const Case& c : cases) {
    Actions script;
    for (const auto& setting : c.settings) {
      bool shown = setting.second;
      if (setting.first.empty())
        script.Push("_focusrect").PushBool(shown).Op(0x1D);
      else
        SetMember(script, setting.first, "_focusrect", [shown](Actions& v) { v.PushBool(shown); });
    }
    Pointer pointer(StageMovie(script));
    pointer.Engine().KeyDown(kTab, 0);
    EXPECT_EQ(Near(pointer.Pixel(100, 198), kYellow), c.ringFramed) << c.name;
    pointer.Engine().KeyDown(kTab, 0);
    EXPECT_EQ(Near(pointer.Pixel(350, 98), kYellow), c.squareFramed) << c.name;
  }
}

// b and s are out of the order and so are box's children, so the first Tab focuses c. Keys before
// then reach c not at all; the Tab's own release already reaches it, tracing only key up.
TEST(FocusKeys, TheFocusedClipHearsItsKeys) {
  constexpr int kTab = 9, kA = 65;
  Actions script;
  SetHandler(script, "c", "onPress", Actions().TraceText("c press"));
  SetHandler(script, "c", "onKeyDown", Actions().TraceText("c key down"));
  SetHandler(script, "c", "onKeyUp", Actions().TraceText("c key up"));
  for (const char* other : {"b", "s"})
    SetMember(script, other, "tabEnabled", [](Actions& v) { v.PushBool(false); });
  SetMember(script, "box", "tabChildren", [](Actions& v) { v.PushBool(false); });
  Pointer pointer(StageMovie(script));
  pointer.Take();
  pointer.Engine().KeyDown(kA, 'a');
  pointer.Engine().KeyUp(kA, 'a');
  EXPECT_EQ(pointer.Take(), Trace{});
  pointer.Engine().KeyDown(kTab, 0);
  pointer.Engine().KeyUp(kTab, 0);
  EXPECT_EQ(pointer.Take(), Trace{"c key up"});
  pointer.Engine().KeyDown(kA, 'a');
  pointer.Engine().KeyUp(kA, 'a');
  EXPECT_EQ(pointer.Take(), (Trace{"c key down", "c key up"}));
}

TEST(ButtonEvents, TrackAsMenuTakesTheReleaseOfAnotherPress) {
  Actions script;
  SetMember(script, "s", "trackAsMenu", [](Actions& v) { v.PushBool(true); });
  Pointer pointer(StageMovie(script));
  pointer.Take();
  pointer.Engine().MouseMove(180, 180);
  pointer.Engine().MouseDown();
  pointer.Engine().MouseMove(350, 50);
  pointer.Engine().MouseUp();
  // The ring is pressed and the mouse released over s: the ring traces dragOut and releaseOutside,
  // and s, tracking as a menu, takes the release of a press it never saw.
  EXPECT_EQ(pointer.Take(),
            (Trace{"rollOver", "press", "dragOut", "releaseOutside", "second release"}));
}

// What the drawing methods drew and what a text field covers count in a clip's size, its
// bounds and its exact hit test.
TEST(ClipGeometry, DrawingsAndTextFieldsHaveSizes) {
  Actions script;
  // createEmptyMovieClip("d", 50), its arguments pushed last first.
  script.PushInt(50).Push("d").PushInt(2).GetVariable("_root").Push("createEmptyMovieClip");
  script.Op(0x52).Op(0x17);
  // A 40 x 30 filled rectangle drawn in d, which is then moved to 200, 300.
  CallOn(script, "d", "beginFill", {0xFF0000});
  CallOn(script, "d", "moveTo", {0, 0});
  CallOn(script, "d", "lineTo", {40, 0});
  CallOn(script, "d", "lineTo", {40, 30});
  CallOn(script, "d", "lineTo", {0, 30});
  CallOn(script, "d", "endFill");
  SetMember(script, "d", "_x", [](Actions& v) { v.PushInt(200); });
  SetMember(script, "d", "_y", [](Actions& v) { v.PushInt(300); });
  TraceMembers(script, "d", {"_width", "_height"});
  script.PushInt(51).Push("e").PushInt(2).GetVariable("_root").Push("createEmptyMovieClip");
  script.Op(0x52).Op(0x17);
  // createTextField("t", 1, 10, 20, 100, 50) on e: a field 100 x 50, which alone gives the empty
  // clip its size.
  script.PushInt(50).PushInt(100).PushInt(20).PushInt(10).PushInt(1).Push("t").PushInt(6);
  script.GetVariable("e").Push("createTextField").Op(0x52).Op(0x17);
  TraceMembers(script, "e", {"_width", "_height"});
  // Shape hit tests in stage pixels against d's rectangle at 200..240, 300..330: inside, right of
  // it, and its last pixel at 239, 329.
  for (auto [x, y] : {std::pair{210, 310}, {250, 310}, {239, 329}}) {
    script.PushBool(true).PushInt(y).PushInt(x).PushInt(3).GetVariable("d").Push("hitTest");
    script.Op(0x52).Trace();
  }
  // The bounds of d in _root's space, kept in register 1 and read back once for each side.
  script.GetVariable("_root").PushInt(1).GetVariable("d").Push("getBounds").Op(0x52);
  script.StoreRegister(1).Op(0x17);
  for (const char* side : {"xMin", "yMin", "xMax", "yMax"})
    script.PushRegister(1).Push(side).Op(0x4E).Trace();
  Pointer pointer(StageMovie(script));
  // d's 40 30, e's 100 50, the three hit tests, then the bounds 200, 300, 240, 330.
  EXPECT_EQ(pointer.Take(),
            (Trace{"40 30", "100 50", "true", "false", "true", "200", "300", "240", "330"}));
}

}  // namespace
}  // namespace vantrel::render::testing
