// The time- and input-driven built-ins: setInterval/setTimeout on the engine's clock, Key,
// Mouse, Stage and AsBroadcaster, and the clip events they raise. The tests drive the clock and
// the input through the engine's API, as the player backend does.
#include <gtest/gtest.h>

#include <functional>

#include "core/player/engine.h"
#include "swf_builder.h"

namespace vantrel::player {
namespace {

using testing::Actions;
using testing::Bytes;
using testing::Movie;
using testing::Put16;
using testing::Put32;
using testing::PutString;

// --- expressions in bytecode -------------------------------------------------------------------

using Expr = std::function<void(Actions&)>;

// Each helper returns a closure that appends bytecode to an Actions list. Expressions therefore
// nest: an outer helper emits its operands first and its own opcode after them, which leaves one
// value on the stack.
Expr Str(const std::string& text) {
  return [text](Actions& a) { a.Push(text); };
}
Expr Num(int32_t value) {
  return [value](Actions& a) { a.PushInt(value); };
}
Expr Var(const std::string& name) {
  return [name](Actions& a) { a.GetVariable(name); };
}
// Emits the object, then the member name, then the opcode, which takes both and leaves the
// member's value in their place.
Expr Member(Expr object, const std::string& name) {
  return [=](Actions& a) {
    object(a);
    a.Push(name).Op(0x4E);
  };
}
// Pushes the arguments from last to first, so the first argument sits just under the count and the
// count goes on top; Call and Method both rely on this layout. With no arguments, only the count 0
// is pushed.
void PushArgs(Actions& a, const std::vector<Expr>& args) {
  for (auto it = args.rbegin(); it != args.rend(); ++it) (*it)(a);
  a.PushInt(static_cast<int32_t>(args.size()));
}
// The stack holds the arguments and their count, with the function name pushed last, on top.
Expr Call(const std::string& name, std::vector<Expr> args = {}) {
  return [=](Actions& a) {
    PushArgs(a, args);
    a.Push(name).Op(0x3D);
  };
}
// Unlike Call, this pushes the object between the argument count and the method name, so the name
// is on top with the object just below it.
Expr Method(Expr object, const std::string& name, std::vector<Expr> args = {}) {
  return [=](Actions& a) {
    PushArgs(a, args);
    object(a);
    a.Push(name).Op(0x52);
  };
}
// Constructs an Object by name with an argument count of 0, the same layout PushArgs gives a call
// without arguments.
Expr NewObject() {
  return [](Actions& a) { a.PushInt(0).Push("Object").Op(0x40); };
}
// Joins the texts of the parts with spaces.
Expr Join(std::vector<Expr> parts) {
  // The value grows from left to right. For parts p0, p1, p2 it emits p0, " ", op, p1, op, " ",
  // op, p2, op, which gives ((p0 + " ") + p1 + " ") + p2. A single part emits no opcode, and an
  // empty list emits nothing and leaves no value.
  return [=](Actions& a) {
    for (size_t i = 0; i < parts.size(); ++i) {
      parts[i](a);
      if (i > 0) a.Op(0x47);
      if (i + 1 < parts.size()) a.Push(" ").Op(0x47);
    }
  };
}
// The function has an empty name, so it exists only as a value to push, store or pass, which is
// how setInterval and the listener helpers use it.
Expr Function(std::vector<std::string> params, Actions body) {
  return [=](Actions& a) { a.Function("", params, body); };
}
void Trace(Actions& a, Expr value) {
  value(a);
  a.Trace();
}
// Evaluates the value, then drops the result with the trailing opcode; this is for calls made only
// for their effects.
void Do(Actions& a, Expr value) {
  value(a);
  a.Op(0x17);
}
// Stack order is name first with the value on top. SetMember below uses object, name, value.
void Set(Actions& a, const std::string& name, Expr value) {
  a.Push(name);
  value(a);
  a.Op(0x1D);
}
void SetMember(Actions& a, Expr object, const std::string& name, Expr value) {
  object(a);
  a.Push(name);
  value(a);
  a.Op(0x4F);
}
Actions TraceBody(Expr value) {
  Actions body;
  Trace(body, value);
  return body;
}

// --- clips placed with clip actions
// ----------------------------------------------------------------

class BitWriter {
 public:
  // Writes the low `bits` bits of value, most significant first, filling each byte from its high
  // bit down. A new zero byte is appended whenever used_ wraps to 0, so the last byte is padded
  // with zero bits. Example: Put(1, 1) then Put(31, 5) gives the single byte 0xFC, with used_ at
  // 6.
  void Put(uint32_t value, int bits) {
    for (int i = bits - 1; i >= 0; --i) {
      if (used_ == 0) bytes_.push_back(0);
      if ((value >> i) & 1) bytes_.back() |= static_cast<uint8_t>(0x80 >> used_);
      used_ = (used_ + 1) % 8;
    }
  }
  // Returns a copy; the writer keeps its bytes and bit position, so further Put calls continue the
  // same stream.
  Bytes Take() { return bytes_; }

 private:
  Bytes bytes_;
  // Counts the bits already used in the last byte, from 0 to 7. A value of 0 means the next bit
  // starts a new byte.
  int used_ = 0;
};

// A matrix of scale and translation (pixels), 31 bits per field.
Bytes MatrixBytes(double scale, double x, double y) {
  // The layout is: a 1 bit saying scale fields follow, a 5-bit field width of 31, the same scale
  // twice, then a 0 bit that leaves out the other optional fields. The translation width and the
  // two translations come last.
  BitWriter bits;
  bits.Put(1, 1);
  bits.Put(31, 5);
  // The scale is stored as fixed point with 16 fraction bits, so a scale of 2 gives 131072. The
  // cast through int32_t keeps a negative value's two's-complement bits, and the 31-bit field
  // holds their low 31 bits.
  auto fixed = static_cast<uint32_t>(static_cast<int32_t>(scale * 65536));
  bits.Put(fixed, 31);
  bits.Put(fixed, 31);
  bits.Put(0, 1);
  bits.Put(31, 5);
  // Positions are in twentieths of a pixel: x 100 becomes 2000 and y 50 becomes 1000.
  bits.Put(static_cast<uint32_t>(static_cast<int32_t>(x * 20)), 31);
  bits.Put(static_cast<uint32_t>(static_cast<int32_t>(y * 20)), 31);
  return bits.Take();
}

// One clip-action record holds the event flag bits and the code to run. A keyPress record also
// carries a key code, written ahead of the code.
struct ClipEvent {
  uint32_t flags;
  Actions actions;
  uint8_t keyCode = 0;  // keyPress events
};

// The sprite body is the character id, a frame count of 1, then two empty tags with codes 1 and 0.
// It places nothing, so the clip has nothing to draw.
Bytes DefineEmptySprite(uint16_t id) {
  Bytes body;
  Put16(body, id);
  Put16(body, 1);
  auto show = Movie::Tag(1, {});
  auto end = Movie::Tag(0, {});
  body.insert(body.end(), show.begin(), show.end());
  body.insert(body.end(), end.begin(), end.end());
  return body;
}

// PlaceObject2 of a character with a name, a matrix and clip actions (version 6 and later).
Bytes PlaceWithEvents(uint16_t id, uint16_t depth, const std::string& name, const Bytes& matrix,
                      const std::vector<ClipEvent>& events) {
  // The flag byte announces which fields follow, and they are written in this order: depth,
  // character id, matrix, name, then the clip-action block.
  Bytes body{0x80 | 0x20 | 0x04 | 0x02};
  Put16(body, depth);
  Put16(body, id);
  body.insert(body.end(), matrix.begin(), matrix.end());
  PutString(body, name);
  // A 16-bit zero comes next, then the OR of every record's flags, ahead of the records
  // themselves.
  Put16(body, 0);
  uint32_t all = 0;
  // For example, records for kKeyDown and kKeyUp give a union of 0xC0.
  for (const ClipEvent& event : events) all |= event.flags;
  Put32(body, all);
  for (const ClipEvent& event : events) {
    Bytes code = event.actions.Build();
    Put32(body, event.flags);
    // A keyPress record's length counts the key-code byte too. A 10-byte action list with key 'a'
    // is written as length 11, then the key byte, then the code.
    bool keyPress = event.flags & 0x20000;
    Put32(body, static_cast<uint32_t>(code.size() + (keyPress ? 1 : 0)));
    if (keyPress) body.push_back(event.keyCode);
    body.insert(body.end(), code.begin(), code.end());
  }
  // A zero flag word closes the list of records.
  Put32(body, 0);
  return body;
}

// --- running
// --------------------------------------------------------------------------------------

struct Recorder : EngineHost {
  void OnFSCommand(const std::string&, const std::string&) override {}
  // Traces and cursor changes go into the same list, so a case's expected vector also checks their
  // relative order.
  void OnTrace(const std::string& text) override { traces.push_back(text); }
  // The test's clock: it moves only when a step advances the engine's clock.
  double ClockMilliseconds() override { return now; }
  // The clock starts at 500 rather than 0, yet the get_timer case still expects its first getTimer
  // to give 0.
  double now = 500;
  void OnCursorVisibility(bool visible) override {
    traces.push_back(visible ? "<cursor shown>" : "<cursor hidden>");
  }
  std::vector<std::string> traces;
};

// What the host does after frame 1 has run.
using Step = std::function<void(Engine&)>;

// The host whose engine the steps drive: its clock moves on with the engine's.
Recorder* current = nullptr;

// Moves the host clock and the engine clock by the same amount so they stay in step. Then it runs
// only the timers that are due, not a frame.
Step Advance(double ms) {
  return [ms](Engine& e) {
    current->now += ms;
    e.AdvanceClock(ms);
    e.RunTimers();
  };
}
// Makes the same clock move, then does a full Tick. The timers_run_before_the_frame case expects
// the interval's trace before frame 2's.
Step TickAfter(double ms) {
  return [ms](Engine& e) {
    current->now += ms;
    e.AdvanceClock(ms);
    e.Tick();
  };
}

// Play points current at its own host so the steps can move that host's clock. The pointer refers
// to that host only while this call runs.
std::vector<std::string> Play(const Bytes& movie, const std::vector<Step>& steps) {
  Recorder host;
  current = &host;
  Engine engine(host);
  engine.Load(movie);
  // The first Tick runs frame 1, which sets up timers and listeners. The steps then run in order
  // on the same engine.
  engine.Tick();
  for (const Step& step : steps) step(engine);
  return host.traces;
}

struct Case {
  const char* name;
  std::function<void(Actions&)> frame1;
  std::vector<Step> steps;
  std::vector<std::string> traces;
  std::function<void(Movie&)> extra = nullptr;  // tags before frame 1
  // When frame2 is null, an empty second frame is still added.
  std::function<void(Actions&)> frame2 = nullptr;
};

class InputTimer : public ::testing::TestWithParam<Case> {};

TEST_P(InputTimer, Traces) {
  const Case& c = GetParam();
  Actions first;
  c.frame1(first);
  // Builds a version 8 movie. The extra tags go before frame 1 so the placed clip already exists
  // when frame 1's actions run. A second frame is always appended, even an empty one, so every
  // case's movie has two frames.
  Movie movie(8);
  if (c.extra) c.extra(movie);
  movie.Frame(first);
  Actions second;
  if (c.frame2) c.frame2(second);
  movie.Frame(second);
  EXPECT_EQ(Play(movie.Build(), c.steps), c.traces);
}

// Passes the arguments in the order function, delay, then the extras, which become the callback's
// arguments. params names the callback's parameters that receive them.
Expr Interval(Actions body, int ms, std::vector<Expr> extra = {},
              std::vector<std::string> params = {}) {
  std::vector<Expr> args{Function(params, body), Num(ms)};
  args.insert(args.end(), extra.begin(), extra.end());
  return Call("setInterval", args);
}

Actions Say(const std::string& text) {
  return TraceBody(Str(text));
}

// Appends a push of "failed" and an opcode after the body's own code, so the body's traces run
// first.
Actions ThenThrow(Actions body) {
  body.Push("failed").Op(0x2A);
  return body;
}

// Reads the id that the case stores in the global "id", so the interval clears itself on its first
// run.
Actions ClearOwnInterval() {
  Actions body;
  Trace(body, Str("tick"));
  Do(body, Call("clearInterval", {Var("id")}));
  return body;
}

// getTimer() compiles to its own action, not a call.
Expr GetTimer() {
  return [](Actions& a) { a.Op(0x34); };
}

Actions TraceGetTimer() {
  return TraceBody(GetTimer());
}

Actions TraceSum() {
  return TraceBody(Join({Var("a"), Var("b")}));
}

Actions TraceThisTag() {
  return TraceBody(Join({Str("method"), Member(Var("this"), "tag")}));
}

// Makes objects nobody keeps, enough for the engine to collect at the end of the frame.
void Garbage(Actions& a, int count) {
  Set(a, "i", Num(0));
  a.Label("more");
  Do(a, NewObject());
  Set(a, "i", [](Actions& b) { b.GetVariable("i").Op(0x50); });
  // Each pass makes one object, discards it and raises i by one. The comparison with count jumps
  // back to "more" while it holds, so the loop runs count times: with 30000, that is 30000 objects
  // nothing refers to.
  a.GetVariable("i").PushInt(count).Op(0x48).If("more");
}

// A listener object "l" with handlers that trace their event and the Key state.
void KeyListener(Actions& a) {
  Set(a, "l", NewObject());
  Actions down, up;
  // Each handler traces the key code, the ascii value and Key.isDown(65) on one line, e.g. "down
  // 65 97 true" while A is held.
  Trace(down, Join({Str("down"), Method(Var("Key"), "getCode"), Method(Var("Key"), "getAscii"),
                    Method(Var("Key"), "isDown", {Num(65)})}));
  Trace(up, Join({Str("up"), Method(Var("Key"), "getCode"), Method(Var("Key"), "getAscii"),
                  Method(Var("Key"), "isDown", {Num(65)})}));
  SetMember(a, Var("l"), "onKeyDown", Function({}, down));
  SetMember(a, Var("l"), "onKeyUp", Function({}, up));
}

void MouseListener(Actions& a) {
  Set(a, "m", NewObject());
  // The button and move handlers trace _root's mouse position and Key.isDown(1). The cases expect
  // that to be true only between MouseDown and MouseUp.
  for (const char* event : {"onMouseDown", "onMouseUp", "onMouseMove"}) {
    Actions body;
    Trace(body, Join({Str(event), Member(Var("_root"), "_xmouse"), Member(Var("_root"), "_ymouse"),
                      Method(Var("Key"), "isDown", {Num(1)})}));
    SetMember(a, Var("m"), event, Function({}, body));
  }
  Actions wheel;
  Trace(wheel, Join({Str("onMouseWheel"), Var("delta")}));
  SetMember(a, Var("m"), "onMouseWheel", Function({"delta"}, wheel));
  // Unlike KeyListener, this registers its listener itself.
  Do(a, Method(Var("Mouse"), "addListener", {Var("m")}));
}

// Sprite 1 placed as "c" at (100, 50), scaled 2, with the given clip events.
std::function<void(Movie&)> ClipWith(std::vector<ClipEvent> events) {
  return [events](Movie& movie) {
    // Sprite 1 is defined before the place tag that names it, and both come ahead of frame 1.
    movie.RawTag(39, DefineEmptySprite(1));
    movie.RawTag(26, PlaceWithEvents(1, 1, "c", MatrixBytes(2, 100, 50), events));
  };
}

// These are the flag bits the clip-action records carry. Only kKeyPress records also carry a key
// code.
constexpr uint32_t kMouseMove = 0x08, kMouseDown = 0x10, kMouseUp = 0x20, kKeyDown = 0x40,
                   kKeyUp = 0x80, kKeyPress = 0x20000;

// Traces width, height and scaleMode joined with spaces, e.g. "550 400 showAll".
void TraceStage(Actions& a) {
  Trace(a, Join({Member(Var("Stage"), "width"), Member(Var("Stage"), "height"),
                 Member(Var("Stage"), "scaleMode")}));
}

// Each case gives its name, frame 1's actions, the host steps that follow frame 1, the expected
// traces in order, and optionally extra tags and frame 2.
const Case kCases[] = {
    // --- intervals and timeouts
    {"interval_ids_start_at_1",
     [](Actions& a) {
       // setInterval and setTimeout draw on one id sequence that starts at 1, so the three calls
       // trace 1, 2 and 3.
       Trace(a, Interval(Say("a"), 1000));
       Trace(a, Call("setTimeout", {Function({}, Say("b")), Num(1000)}));
       Trace(a, Interval(Say("c"), 1000));
     },
     {},
     {"1", "2", "3"}},
    {"intervals_fire_in_time_order",
     [](Actions& a) {
       // b fires every 20 and a every 30. Advance(29) reaches 20 and traces b. Advance(31) reaches
       // 60 and runs a at 30 and b at 40. At 60 both are due, and the expected order has a before
       // b.
       Do(a, Interval(Say("a"), 30));
       Do(a, Interval(Say("b"), 20));
     },
     {Advance(29), Advance(31)},
     {"b", "a", "b", "a", "b"}},
    {"shorter_than_a_frame_fires_several_times_before_it",
     [](Actions& a) {
       // Stop keeps the playhead on frame 1. TickAfter(83) covers the due times 25, 50 and 75, so
       // the 25 ms interval runs three times in a single tick.
       Do(a, Interval(Say("i"), 25));
       a.Op(0x07);  // Stop
     },
     {TickAfter(83)},
     {"i", "i", "i"}},
    {"timers_run_before_the_frame",
     [](Actions& a) { Do(a, Interval(Say("interval"), 50)); },
     {TickAfter(60)},
     {"interval", "frame 2"},
     nullptr,
     [](Actions& a) { Trace(a, Str("frame 2")); }},
    {"catch_up_is_bounded_and_then_starts_from_now",
     [](Actions& a) { Do(a, Interval(Say("i"), 1)); },
     {Advance(100), [](Engine& e) { e.Tick(); }, Advance(2)},
     std::vector<std::string>(12, "i")},
    {"clear_inside_the_callback",
     [](Actions& a) { Set(a, "id", Interval(ClearOwnInterval(), 10)); },
     {Advance(50), Advance(50)},
     {"tick"}},
    {"clear_from_outside",
     [](Actions& a) {
       // clearInterval with an id that was never handed out (99) does nothing. Only the interval
       // cleared by its own id stops, so one step of 10 gives just "kept".
       Set(a, "id", Interval(Say("kept"), 10));
       Do(a, Call("clearInterval", {Num(99)}));
       Set(a, "gone", Interval(Say("cleared"), 10));
       Do(a, Call("clearInterval", {Var("gone")}));
     },
     {Advance(10)},
     {"kept"}},
    {"a_throwing_callback_keeps_its_interval",
     [](Actions& a) { Do(a, Interval(ThenThrow(Say("t")), 10)); },
     {Advance(10), Advance(10), Advance(10)},
     {"t", "t", "t"}},
    {"timeout_fires_once_and_clear_timeout_cancels",
     [](Actions& a) {
       // Both timeouts are due at 10. The first runs once in spite of two later advances, and the
       // second is cancelled before it ever runs.
       Do(a, Call("setTimeout", {Function({}, Say("once")), Num(10)}));
       Set(a, "t", Call("setTimeout", {Function({}, Say("never")), Num(10)}));
       Do(a, Call("clearTimeout", {Var("t")}));
     },
     {Advance(100), Advance(100)},
     {"once"}},
    {"extra_arguments_reach_the_callback",
     [](Actions& a) {
       // The extra setInterval arguments become the callback's arguments, a = "x" and b = "y",
       // traced as "x y".
       Do(a, Interval(TraceSum(), 10, {Str("x"), Str("y")}, {"a", "b"}));
     },
     {Advance(10)},
     {"x y"}},
    {"object_and_method_name",
     [](Actions& a) {
       Set(a, "tag", Str("root"));
       Set(a, "m", Function({}, TraceThisTag()));
       // The object-and-name form calls this.m on each run with this bound to the object. Here
       // that is the root, so this.tag gives "root".
       Do(a, Call("setInterval", {Var("this"), Str("m"), Num(10)}));
     },
     {Advance(10)},
     {"method root"}},
    {"bad_arguments_give_undefined",
     [](Actions& a) {
       // A non-function first argument, a missing delay and no arguments at all each return
       // undefined and register nothing, so the 100 ms step adds no trace.
       Trace(a, Call("setInterval", {Str("no function"), Num(10)}));
       Trace(a, Call("setInterval", {Function({}, Say("x"))}));
       Trace(a, Call("setInterval"));
     },
     {Advance(100)},
     {"undefined", "undefined", "undefined"}},
    {"interval_made_in_a_callback_waits_for_the_next_run",
     [](Actions& a) {
       Actions body;
       Trace(body, Str("outer"));
       Do(body, Call("setTimeout", {Function({}, Say("inner")), Num(0)}));
       // The outer timeout, due at 10, schedules an inner one with delay 0 while timers are
       // running. The expected traces show the inner one does not run in that same pass but in the
       // next RunTimers, here after Advance(0.5).
       Do(a, Call("setTimeout", {Function({}, body), Num(10)}));
     },
     {Advance(10), Advance(0.5)},
     {"outer", "inner"}},
    {"timers_and_listeners_survive_collection",
     [](Actions& a) {
       Do(a, Interval(Say("interval alive"), 10));
       Set(a, "l", NewObject());
       SetMember(a, Var("l"), "onKeyDown", Function({}, Say("listener alive")));
       Do(a, Method(Var("Key"), "addListener", {Var("l")}));
       // Deletes the variables l and Key, then makes garbage, so only the engine's own references
       // keep the interval and the listener. Both still trace afterwards, on the TickAfter and on
       // the KeyDown.
       a.Push("l").Op(0x3B).Op(0x17);  // delete l
       a.Push("Key").Op(0x3B).Op(0x17);
       Garbage(a, 30000);
     },
     {TickAfter(10), [](Engine& e) { e.KeyDown(65, 97); }},
     {"interval alive", "listener alive"}},
    {"get_timer_reads_the_host_clock",
     [](Actions& a) {
       // Although the host clock starts at 500, getTimer traces 0 on frame 1. After
       // Advance(1234.7), the timeout due at 250 traces 1234: the time since the start with the
       // fraction dropped, not its own due time.
       Trace(a, GetTimer());
       Do(a, Call("setTimeout", {Function({}, TraceGetTimer()), Num(250)}));
     },
     {Advance(1234.7)},
     {"0", "1234"}},

    // --- Key
    {"key_listener_sees_code_ascii_and_state",
     [](Actions& a) {
       KeyListener(a);
       // addListener returns true, which is traced first. During KeyDown(65, 97) isDown(65) is
       // true, and after KeyUp it is false. A key with ascii 0 reports 0.
       Trace(a, Method(Var("Key"), "addListener", {Var("l")}));
     },
     {[](Engine& e) { e.KeyDown(65, 97); }, [](Engine& e) { e.KeyUp(65, 97); },
      [](Engine& e) { e.KeyDown(37, 0); }},
     {"true", "down 65 97 true", "up 65 97 false", "down 37 0 false"}},
    {"key_listener_removed",
     [](Actions& a) {
       KeyListener(a);
       Do(a, Method(Var("Key"), "addListener", {Var("l")}));
       // Adding the same listener twice keeps a single entry, so _listeners.length is 1. The first
       // removeListener returns true and the second false, and the later KeyDown reaches no
       // handler.
       Do(a, Method(Var("Key"), "addListener", {Var("l")}));
       Trace(a, Member(Member(Var("Key"), "_listeners"), "length"));
       Trace(a, Method(Var("Key"), "removeListener", {Var("l")}));
       Trace(a, Method(Var("Key"), "removeListener", {Var("l")}));
     },
     {[](Engine& e) { e.KeyDown(65, 97); }},
     {"1", "true", "false"}},
    {"key_constants",
     [](Actions& a) {
       // The expected values are the key codes, in the same order as these names.
       for (const char* name :
            {"BACKSPACE", "CAPSLOCK", "CONTROL", "DELETEKEY", "DOWN", "END", "ENTER", "ESCAPE",
             "HOME", "INSERT", "LEFT", "PGDN", "PGUP", "RIGHT", "SHIFT", "SPACE", "TAB", "UP"})
         Trace(a, Member(Var("Key"), name));
     },
     {},
     {"8", "20", "17", "46", "40", "35", "13", "27", "36", "45", "37", "34", "33", "39", "16", "32",
      "9", "38"}},
    {"lock_keys_toggle_once_per_press",
     [](Actions& a) {
       Actions body;
       // Key code 20 is CAPSLOCK. The handler traces isToggled then isDown inside onKeyUp, where
       // the key is already up.
       Trace(body, Join({Method(Var("Key"), "isToggled", {Num(20)}),
                         Method(Var("Key"), "isDown", {Num(20)})}));
       Set(a, "l", NewObject());
       SetMember(a, Var("l"), "onKeyUp", Function({}, body));
       Do(a, Method(Var("Key"), "addListener", {Var("l")}));
     },
     {[](Engine& e) {
        // A repeated KeyDown without a KeyUp in between counts as one press, so the toggle flips
        // only once, to true.
        e.KeyDown(20, 0);
        e.KeyDown(20, 0);
        e.KeyUp(20, 0);
      },
      [](Engine& e) {
        // The next full press flips it back to false.
        e.KeyDown(20, 0);
        e.KeyUp(20, 0);
      },
      [](Engine& e) {
        // The host sets the toggle state directly. The KeyUp that follows still sees true, so a
        // KeyUp with no KeyDown before it does not flip the state.
        e.SetKeyToggled(20, true);
        e.KeyUp(20, 0);
      }},
     {"true false", "false false", "true false"}},
    {"clip_key_events_come_before_listeners",
     [](Actions& a) {
       // For each key, the clip's keyDown record runs first, then the matching keyPress record,
       // then the listener. Left (37) matches the record with key code 1, and A (65, ascii 97)
       // matches the one with 'a'. KeyUp runs the clip's keyUp record before the listener.
       KeyListener(a);
       Do(a, Method(Var("Key"), "addListener", {Var("l")}));
     },
     {[](Engine& e) { e.KeyDown(37, 0); }, [](Engine& e) { e.KeyUp(37, 0); },
      [](Engine& e) { e.KeyDown(65, 97); }},
     {"clip keyDown", "clip keyPress <Left>", "down 37 0 false", "clip keyUp", "up 37 0 false",
      "clip keyDown", "clip keyPress a", "down 65 97 true"},
     ClipWith({{kKeyDown, Say("clip keyDown")},
               {kKeyUp, Say("clip keyUp")},
               {kKeyPress, Say("clip keyPress <Left>"), 1},
               {kKeyPress, Say("clip keyPress a"), 'a'}})},
    {"key_codes_out_of_range_are_ignored",
     [](Actions& a) {
       // isDown gives false for codes outside the expected range. The KeyDown calls with 300 and
       // -5 reach no listener, so only the two isDown traces appear.
       KeyListener(a);
       Do(a, Method(Var("Key"), "addListener", {Var("l")}));
       Trace(a, Method(Var("Key"), "isDown", {Num(-1)}));
       Trace(a, Method(Var("Key"), "isDown", {Num(300)}));
     },
     {[](Engine& e) { e.KeyDown(300, 0); }, [](Engine& e) { e.KeyDown(-5, 0); }},
     {"false", "false"}},

    // --- Mouse
    {"mouse_listeners_and_root_position",
     [](Actions& a) { MouseListener(a); },
     {[](Engine& e) { e.MouseMove(130, 70.5); }, [](Engine& e) { e.MouseDown(); },
      [](Engine& e) { e.MouseUp(); }, [](Engine& e) { e.MouseWheel(-3); }},
     {"onMouseMove 130 70.5 false", "onMouseDown 130 70.5 true", "onMouseUp 130 70.5 false",
      "onMouseWheel -3"}},
    {"xmouse_in_a_moved_and_scaled_clip",
     [](Actions& a) {
       // c sits at (100, 50) with scale 2, so its mouse coordinates are (root position - offset) /
       // 2. (130, 70) gives (15, 10), and (99, 50) gives (-0.5, 0).
       Actions body;
       Trace(body, Join({Member(Var("c"), "_xmouse"), Member(Var("c"), "_ymouse")}));
       SetMember(a, Var("_root"), "onMouseMove", Function({}, body));
     },
     {[](Engine& e) { e.MouseMove(130, 70); }, [](Engine& e) { e.MouseMove(99, 50); }},
     {"15 10", "-0.5 0"},
     ClipWith({})},
    {"clip_mouse_events_and_methods",
     [](Actions& a) {
       MouseListener(a);
       // e is a clip created at depth 5 with only an onMouseDown method; c gets an onMouseUp
       // method besides its clip-action records. On each event, clip-action records run before
       // methods on the same clip, e's method runs before c's mouseDown record, and Mouse
       // listeners come last.
       Set(a, "e", Method(Var("_root"), "createEmptyMovieClip", {Str("e"), Num(5)}));
       SetMember(a, Var("e"), "onMouseDown", Function({}, Say("e onMouseDown")));
       SetMember(a, Var("c"), "onMouseUp", Function({}, Say("c onMouseUp")));
     },
     {[](Engine& e) { e.MouseMove(1, 2); }, [](Engine& e) { e.MouseDown(); },
      [](Engine& e) { e.MouseUp(); }},
     {"clip mouseMove", "onMouseMove 1 2 false", "e onMouseDown", "clip mouseDown",
      "onMouseDown 1 2 true", "clip mouseUp", "c onMouseUp", "onMouseUp 1 2 false"},
     ClipWith({{kMouseMove, Say("clip mouseMove")},
               {kMouseDown, Say("clip mouseDown")},
               {kMouseUp, Say("clip mouseUp")}})},
    {"hide_and_show_answer_the_previous_state",
     [](Actions& a) {
       // Each call returns the state before it, 1 for shown and 0 for hidden. The host hears only
       // real changes, so the second hide and the second show trace no cursor event.
       Trace(a, Method(Var("Mouse"), "hide"));
       Trace(a, Method(Var("Mouse"), "hide"));
       Trace(a, Method(Var("Mouse"), "show"));
       Trace(a, Method(Var("Mouse"), "show"));
     },
     {},
     {"<cursor hidden>", "1", "0", "<cursor shown>", "0", "1"}},
    {"broadcaster_made_by_the_movie",
     [](Actions& a) {
       Set(a, "b", NewObject());
       // initialize gives b its own addListener and broadcastMessage. Extra broadcastMessage
       // arguments reach the handler, and a message that no listener handles traces nothing.
       Do(a, Method(Var("AsBroadcaster"), "initialize", {Var("b")}));
       Set(a, "l", NewObject());
       SetMember(a, Var("l"), "ping", Function({"x"}, TraceBody(Join({Str("ping"), Var("x")}))));
       Do(a, Method(Var("b"), "addListener", {Var("l")}));
       Do(a, Method(Var("b"), "broadcastMessage", {Str("ping"), Num(7)}));
       Do(a, Method(Var("b"), "broadcastMessage", {Str("missing")}));
     },
     {},
     {"ping 7"}},

    // --- Stage
    {"stage_size_follows_the_scale_mode",
     [](Actions& a) {
       // scaleMode reads showAll by default. Names are matched without regard to case and read
       // back in canonical form. An unknown mode such as "stretch" leaves the previous one in
       // place, and the write to width is ignored, so width stays 550.
       TraceStage(a);
       SetMember(a, Var("Stage"), "scaleMode", Str("NOSCALE"));
       TraceStage(a);
       SetMember(a, Var("Stage"), "scaleMode", Str("stretch"));
       TraceStage(a);
       SetMember(a, Var("Stage"), "width", Num(5));
       SetMember(a, Var("Stage"), "scaleMode", Str("exactfit"));
       TraceStage(a);
     },
     {},
     {"550 400 showAll", "550 400 noScale", "550 400 noScale", "550 400 exactFit"}},
    {"stage_align_and_menu",
     [](Actions& a) {
       // Known letters come back in the order L, T, R, B, whatever their case or order. "xyz",
       // which has none of them, gives an empty string.
       for (const char* align : {"tl", "BR", "xyz", "TBLR", ""}) {
         SetMember(a, Var("Stage"), "align", Str(align));
         Trace(a, Member(Var("Stage"), "align"));
       }
       Trace(a, Member(Var("Stage"), "showMenu"));
       // showMenu defaults to true and takes the number 0 as false.
       SetMember(a, Var("Stage"), "showMenu", Num(0));
       Trace(a, Member(Var("Stage"), "showMenu"));
     },
     {},
     {"LT", "RB", "", "LTRB", "", "true", "false"}},
    {"resize_reaches_listeners_under_no_scale",
     [](Actions& a) {
       Set(a, "l", NewObject());
       Actions body;
       TraceStage(body);
       SetMember(a, Var("l"), "onResize", Function({}, body));
       // The listener traces the stage on resize. Under the default showAll, the resize to 800 by
       // 600 raises nothing. After the host switches to noScale, 640 by 480 fires once, the same
       // size again does not, and 641 by 480 fires again.
       Do(a, Method(Var("Stage"), "addListener", {Var("l")}));
     },
     {[](Engine& e) { e.SetDisplaySize(800, 600); }, [](Engine& e) { e.SetScaleMode("noScale"); },
      [](Engine& e) { e.SetDisplaySize(640, 480); }, [](Engine& e) { e.SetDisplaySize(640, 480); },
      [](Engine& e) { e.SetDisplaySize(641, 480); }},
     {"640 480 noScale", "641 480 noScale"}},
};

// Each test takes its name from the case's name field.
INSTANTIATE_TEST_SUITE_P(Engine, InputTimer, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct LayoutCase {
  const char* name;
  ScaleMode mode;
  const char* align;
  double displayWidth, displayHeight;
  StageLayout expected;
};

// The movie is 550 by 400. showAll takes the smaller ratio: 1100 by 1000 gives min(2, 2.5) = 2, an
// 1100 by 800 picture, centred at (1000 - 800) / 2 = 100. noBorder takes the larger, 2.5, which is
// 1375 wide, so x is (1100 - 1375) / 2 = -137.5. noScale at 650 by 300 centres to (50, -50). With
// a display of 1200 by 800 aligned "BR", the 1100-wide picture is offset 100. A zero display side
// gives the identity.
const LayoutCase kLayouts[] = {
    {"show_all_letterbox", ScaleMode::ShowAll, "", 1100, 1000, {2, 2, 0, 100}},
    {"show_all_aligned_top", ScaleMode::ShowAll, "T", 1100, 1000, {2, 2, 0, 0}},
    {"show_all_aligned_bottom_right", ScaleMode::ShowAll, "BR", 1200, 800, {2, 2, 100, 0}},
    {"exact_fit", ScaleMode::ExactFit, "TL", 1100, 200, {2, 0.5, 0, 0}},
    {"no_border_crops", ScaleMode::NoBorder, "", 1100, 1000, {2.5, 2.5, -137.5, 0}},
    {"no_scale_centred", ScaleMode::NoScale, "", 650, 300, {1, 1, 50, -50}},
    {"no_scale_top_left", ScaleMode::NoScale, "LT", 650, 300, {1, 1, 0, 0}},
    {"empty_display_is_identity", ScaleMode::ShowAll, "", 0, 300, {1, 1, 0, 0}},
};

class StageLayouts : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(StageLayouts, MovieToDisplay) {
  const LayoutCase& c = GetParam();
  // 550 by 400 is the movie size for every layout case.
  StageLayout layout = ComputeStageLayout(550, 400, c.displayWidth, c.displayHeight, c.mode,
                                          ParseStageAlign(c.align));
  EXPECT_DOUBLE_EQ(layout.scaleX, c.expected.scaleX);
  EXPECT_DOUBLE_EQ(layout.scaleY, c.expected.scaleY);
  EXPECT_DOUBLE_EQ(layout.offsetX, c.expected.offsetX);
  EXPECT_DOUBLE_EQ(layout.offsetY, c.expected.offsetY);
}

INSTANTIATE_TEST_SUITE_P(Engine, StageLayouts, ::testing::ValuesIn(kLayouts),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(EngineInput, LayoutUsesTheHostSettingsAcrossLoads) {
  Recorder host;
  Engine engine(host);
  // An unknown name is rejected with false. The mode and display size are set before any movie
  // loads and still apply after Load: 1100 by 800 under exactFit gives 2 on both axes, and display
  // x 300 maps to movie x 150.
  EXPECT_FALSE(engine.SetScaleMode("fit"));
  EXPECT_TRUE(engine.SetScaleMode("exactFit"));
  engine.SetDisplaySize(1100, 800);
  engine.Load(Movie(8).Frame(Actions()).Build());
  StageLayout layout = engine.Layout();
  EXPECT_DOUBLE_EQ(layout.scaleX, 2);
  EXPECT_DOUBLE_EQ(layout.scaleY, 2);
  EXPECT_DOUBLE_EQ(layout.ToMovieX(300), 150);
}

TEST(EngineInput, CursorStateAndInputBeforeLoad) {
  Recorder host;
  Engine engine(host);
  // Input and clock calls before any movie loads must not fail, and the clock stays 0. Once a
  // movie loads, its Mouse.hide on frame 1 hides the cursor.
  engine.KeyDown(65, 97);
  engine.MouseMove(1, 1);
  engine.AdvanceClock(10);
  engine.RunTimers();
  EXPECT_TRUE(engine.CursorVisible());
  EXPECT_EQ(engine.Clock(), 0);
  Actions hide;
  Do(hide, Method(Var("Mouse"), "hide"));
  engine.Load(Movie(8).Frame(hide).Build());
  engine.Tick();
  EXPECT_FALSE(engine.CursorVisible());
}

// The backend sets its own timer for the next call, so intervals fire between frames too.
TEST(EngineInput, MillisecondsToNextTimer) {
  Recorder host;
  Engine engine(host);
  Actions a;
  // Sets up a 30 ms interval and a 20 ms timeout. Before the first Tick no timer exists, so the
  // answer is nullopt; after it, the timeout is next at 20. The answer counts down as the clock
  // moves and stops at 0 once a timer is overdue (clock 25, timeout due at 20). AdvanceClock alone
  // runs nothing. RunTimers runs the timeout and leaves the interval due at 30, which is 5 away.
  Set(a, "id", Interval(Say("interval"), 30));
  Do(a, Call("setTimeout", {Function({}, Say("timeout")), Num(20)}));
  engine.Load(Movie(8).Frame(a).Build());
  EXPECT_EQ(engine.MillisecondsToNextTimer(), std::nullopt);
  engine.Tick();
  EXPECT_EQ(engine.MillisecondsToNextTimer(), 20);
  engine.AdvanceClock(5);
  EXPECT_EQ(engine.MillisecondsToNextTimer(), 15);
  engine.AdvanceClock(20);
  EXPECT_EQ(engine.MillisecondsToNextTimer(), 0);
  engine.RunTimers();
  EXPECT_EQ(engine.MillisecondsToNextTimer(), 5);
  EXPECT_EQ(host.traces, std::vector<std::string>{"timeout"});
  // A new movie starts without the old one's timers, on a clock of its own.
  engine.Load(Movie(8).Frame(Actions()).Build());
  engine.Tick();
  EXPECT_EQ(engine.MillisecondsToNextTimer(), std::nullopt);
  EXPECT_EQ(engine.Clock(), 0);
}

}  // namespace
}  // namespace vantrel::player
