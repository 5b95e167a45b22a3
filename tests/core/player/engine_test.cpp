/*
 * Drives Engine end to end with movies assembled by the swf_builder helpers. Each test builds
 * frames of bytecode, loads the bytes and ticks the timeline, then compares what the engine
 * reported through a recording EngineHost. Recorder collects trace, FSCommand and getURL calls and
 * supplies a clock that advances by a chosen step at each reading, so the time-limit tests finish
 * without real waiting. The tests cover single opcodes, timeline navigation, host callbacks that
 * re-enter the engine, load errors for damaged files, and the recursion, time and memory limits.
 * Load comes before Tick, and a frame's actions run inside Tick or inside a host-side goto.
 */
#include "core/player/engine.h"

#include <gtest/gtest.h>

#include <functional>

#include "swf_builder.h"

namespace vantrel::player {
namespace {

using testing::Actions;
using testing::Bytes;
using testing::Movie;

struct Recorder : EngineHost {
  // Commands are kept as "command|args" so one vector comparison checks both. onCommand then lets
  // a test act on the engine from inside the callback, while the action is still running.
  void OnFSCommand(const std::string& command, const std::string& args) override {
    commands.push_back(command + "|" + args);
    if (onCommand) onCommand(command, args);
  }
  void OnTrace(const std::string& text) override { traces.push_back(text); }
  void OnGetUrl(const std::string& url, const std::string& target) override {
    urls.push_back(url + "|" + target);
  }
  // A clock that moves on by step milliseconds at every reading (0: it stands still).
  double ClockMilliseconds() override { return now += step; }
  // now starts at 1000 and step defaults to 0, so the clock stands still unless a test sets step.
  // The limit tests read now afterwards to count how often the engine looked at the clock.
  double now = 1000, step = 0;
  std::vector<std::string> traces, commands, urls;
  std::function<void(const std::string&, const std::string&)> onCommand;
};

// Uses the caller's Recorder when out is given, keeping its clock settings and callbacks,
// otherwise a local one. It returns the traces by value, so the result outlives the local host.
std::vector<std::string> RunFrames(const Bytes& movie, int ticks = 1, Recorder* out = nullptr) {
  Recorder local;
  Recorder& host = out ? *out : local;
  Engine engine(host);
  engine.Load(movie);
  for (int i = 0; i < ticks; ++i) engine.Tick();
  return host.traces;
}

// version is the SWF version passed to Movie; it changes how some opcodes behave, as the version-4
// and undefined cases show.
struct BytecodeCase {
  const char* name;
  int version;
  std::function<void(Actions&)> build;
  std::vector<std::string> traces;
};

// Each case is one frame of bytecode and the trace lines it must give.
const BytecodeCase kCases[] = {
    {"push_every_type",
     10,
     [](Actions& a) {
       // Each push type is traced straight away, so the float 0.5f and the double 2.5 both print
       // without a trailing zero.
       a.Push("text").Trace().PushInt(-7).Trace().PushDouble(2.5).Trace().PushFloat(0.5f).Trace();
       a.PushBool(true).Trace().PushNull().Trace().PushUndefined().Trace();
       a.ConstantPool({"zero", "one"}).PushConstant(1).Trace();
       // Op(0x17) is Pop; it removes the 42 left on the stack after StoreRegister, so the trace
       // can only print 42 if register 2 kept it.
       a.PushInt(42).StoreRegister(2).Op(0x17).PushRegister(2).Trace();
     },
     {"text", "-7", "2.5", "0.5", "true", "null", "undefined", "one", "42"}},
    {"stack_duplicate_swap_pop",
     10,
     [](Actions& a) {
       // Duplicating "a" and concatenating the two copies gives "aa".
       a.Push("a").Op(0x4C).Op(0x21).Trace();            // PushDuplicate, StringAdd
       // After the swap "x" is on top, so the first trace prints x and the second y.
       a.Push("x").Push("y").Op(0x4D).Trace().Trace();   // StackSwap
       a.Push("kept").Push("dropped").Op(0x17).Trace();  // Pop
     },
     {"aa", "x", "y", "kept"}},
    {"numbers_print_like_the_player",
     10,
     [](Actions& a) {
       // Numbers print with 15 significant digits. So 1/3 gives 0.333333333333333,
       // 123456789012345680 gives 1.23456789012346e+17, and 0.1 + 0.2 prints as 0.3.
       a.PushInt(1).PushInt(3).Op(0x0D).Trace();  // 1/3
       a.PushDouble(1e21)
           .Trace()
           .PushDouble(1.5e-7)
           .Trace()
           .PushDouble(123456789012345680.0)
           .Trace();
       // 0/0 is NaN and -1/0 is -Infinity, with those exact spellings.
       a.PushInt(0).PushInt(0).Op(0x0D).Trace();   // NaN
       a.PushInt(-1).PushInt(0).Op(0x0D).Trace();  // -Infinity
       a.PushDouble(0.1).PushDouble(0.2).Op(0x47).Trace();
     },
     {"0.333333333333333", "1e+21", "1.5e-7", "1.23456789012346e+17", "NaN", "-Infinity", "0.3"}},
    {"arithmetic",
     10,
     [](Actions& a) {
       a.PushInt(7).PushInt(2).Op(0x0B).Trace();          // Subtract
       a.PushInt(7).PushInt(2).Op(0x0C).Trace();          // Multiply
       // Add (0x0A) turns both operands into numbers, so "4" + 2 is 6. Add2 (0x47) concatenates
       // when either operand is a string, giving "42".
       a.Push("4").PushInt(2).Op(0x0A).Trace();           // Add converts
       a.Push("4").PushInt(2).Op(0x47).Trace();           // Add2 concatenates
       a.PushDouble(3.9).Op(0x18).Trace();                // ToInteger
       // ToNumber needs the whole string to be numeric, so "12abc" is NaN.
       a.Push("12abc").Op(0x4A).Trace();                  // ToNumber
       a.PushInt(5).Op(0x4B).Push("!").Op(0x21).Trace();  // ToString, StringAdd
     },
     {"5", "14", "6", "42", "3", "NaN", "5!"}},
    {"comparisons_and_logic",
     10,
     [](Actions& a) {
       // The first operand pushed is the left one: 1 < 2 is true and 1 > 2 is false; "b" < "a" is
       // false.
       a.PushInt(1).PushInt(2).Op(0x0F).Trace();  // Less
       a.PushInt(1).PushInt(2).Op(0x48).Trace();  // Less2
       a.PushInt(1).PushInt(2).Op(0x67).Trace();  // Greater
       a.Push("b").Push("a").Op(0x48).Trace();    // Less2 on strings
       // Equals (0x0E) compares "5" and 5 as numbers; StrictEquals is false because the types
       // differ; undefined == null is true under Equals2.
       a.Push("5").PushInt(5).Op(0x0E).Trace();   // Equals
       a.Push("5").PushInt(5).Op(0x49).Trace();   // Equals2
       a.Push("5").PushInt(5).Op(0x66).Trace();   // StrictEquals
       a.PushUndefined().PushNull().Op(0x49).Trace();
       // And and Or on true/false, Not on 0, and StringEquals on identical strings give false,
       // true, true and true.
       a.PushBool(true).PushBool(false).Op(0x10).Trace();  // And
       a.PushBool(true).PushBool(false).Op(0x11).Trace();  // Or
       a.PushInt(0).Op(0x12).Trace();                      // Not
       a.Push("ab").Push("ab").Op(0x13).Trace();           // StringEquals
     },
     {"true", "true", "false", "false", "true", "true", "false", "true", "false", "true", "true",
      "true"}},
    {"version4_logic_gives_numbers",
     4,
     [](Actions& a) {
       // In SWF 4 the comparison and Not results are the number 1 rather than true.
       a.PushInt(1).PushInt(2).Op(0x0F).Trace();
       a.PushInt(0).Op(0x12).Trace();
     },
     {"1", "1"}},
    {"strings",
     10,
     [](Actions& a) {
       a.Push("hello").Op(0x14).Trace();                        // StringLength
       // StringExtract counts from 1: index 2 with length 3 on "hello" gives "ell".
       a.Push("hello").PushInt(2).PushInt(3).Op(0x15).Trace();  // StringExtract
       // CharToAscii "A" is 65 and AsciiToChar 66 is "B".
       a.Push("A").Op(0x32).Trace();                            // CharToAscii
       a.PushInt(66).Op(0x33).Trace();                          // AsciiToChar
     },
     {"5", "ell", "65", "B"}},
    {"undefined_prints_by_version_6",
     6,
     [](Actions& a) { a.PushUndefined().Push("x").Op(0x21).Trace(); },
     {"x"}},
    {"undefined_prints_by_version_7",
     7,
     [](Actions& a) { a.PushUndefined().Push("x").Op(0x21).Trace(); },
     {"undefinedx"}},
    {"variables_and_paths",
     10,
     [](Actions& a) {
       // Slash paths, _root. and _level0. prefixes all reach the main timeline, so each value
       // reads back under another spelling; an unset name traces undefined.
       a.SetVariable("plain", "1").GetVariable("plain").Trace();
       a.SetVariable("/:slashed", "2").GetVariable("slashed").Trace();
       a.SetVariable("_root.dotted", "3").GetVariable("/:dotted").Trace();
       a.SetVariable("_level0.levelled", "4").GetVariable("_root.levelled").Trace();
       a.GetVariable("missing").Trace();
     },
     {"1", "2", "3", "4", "undefined"}},
    {"control_flow",
     10,
     [](Actions& a) {
       // Register 1 is the loop counter; the Pop drops the copy StoreRegister left on the stack.
       a.PushInt(0).StoreRegister(1).Op(0x17);
       // If jumps when the value is true, so Not turns "r1 < 3" into the exit test; Op(0x50)
       // increments, so the loop traces 0, 1, 2 and then exits.
       a.Label("loop").PushRegister(1).PushInt(3).Op(0x48).Op(0x12).If("done");
       a.PushRegister(1).Trace().PushRegister(1).Op(0x50).StoreRegister(1).Op(0x17).Jump("loop");
       a.Label("done").TraceText("end");
     },
     {"0", "1", "2", "end"}},
    {"functions_and_return",
     10,
     [](Actions& a) {
       Actions body;
       // Parameters of a plain function are read by name; Op(0x3E) returns the sum.
       body.GetVariable("x").GetVariable("y").Op(0x47).Op(0x3E);
       a.Function("sum", {"x", "y"}, body);
       // The stack holds the two arguments, then their count 2, then the function name on top,
       // which CallFunction (0x3D) consumes.
       a.PushInt(2).PushInt(40).PushInt(2).Push("sum").Op(0x3D).Trace();
       Actions body2;
       body2.PushRegister(1).PushRegister(2).Op(0x0C).Op(0x3E);
       // Parameters a and b are preloaded into registers 1 and 2, which the body reads without any
       // name lookup.
       a.Function2("mul", 3, 0x2A, {{1, "a"}, {2, "b"}}, body2);
       a.PushInt(6).PushInt(7).PushInt(2).Push("mul").Op(0x3D).Trace();
     },
     {"42", "42"}},
    {"objects_and_methods",
     10,
     [](Actions& a) {
       // Op(0x40) builds a new Object from a count of 0 and the constructor name; DefineLocal
       // (0x3C) stores it in o; SetMember (0x4F) and GetMember (0x4E) write and read o.k.
       a.Push("o").PushInt(0).Push("Object").Op(0x40).Op(0x3C);  // var o = new Object()
       a.GetVariable("o").Push("k").Push("v").Op(0x4F);          // o.k = "v"
       a.GetVariable("o").Push("k").Op(0x4E).Trace();
       // InitArray takes the last pushed value as the first element, so pushing "c", "b", "a"
       // gives [a, b, c] and join("-") gives "a-b-c".
       a.Push("c").Push("b").Push("a").PushInt(3).Op(0x42).StoreRegister(1).Op(0x17);
       a.Push("-").PushInt(1).PushRegister(1).Push("join").Op(0x52).Trace();
       a.PushRegister(1).Push("length").Op(0x4E).Trace();
       // TypeOf of an Object gives "object".
       a.GetVariable("o").Op(0x44).Trace();  // TypeOf
     },
     {"v", "a-b-c", "3", "object"}},
    {"try_catch",
     10,
     [](Actions& a) {
       Actions tryBlock;
       // Throw (0x2A) raises the string "boom", which the catch block receives in e.
       tryBlock.Push("boom").Op(0x2A);
       Actions catchBlock;
       catchBlock.GetVariable("e").Trace();
       Bytes tryCode = tryBlock.Code(), catchCode = catchBlock.Code();
       // The Try payload holds a flag byte, then the sizes of the try, catch and finally blocks
       // (finally empty), then the catch variable's name. The block bytes follow the action
       // inline, which is why both are appended one opcode byte at a time.
       Bytes payload{1};
       testing::Put16(payload, static_cast<uint32_t>(tryCode.size()));
       testing::Put16(payload, static_cast<uint32_t>(catchCode.size()));
       testing::Put16(payload, 0);
       testing::PutString(payload, "e");
       a.Op(0x8F, payload);
       for (uint8_t b : tryCode) a.Op(b);
       for (uint8_t b : catchCode) a.Op(b);
       a.TraceText("after");
     },
     {"boom", "after"}},
    {"global_number_and_escape_parsing",
     10,
     [](Actions& a) {
       // The expected strings fix how the engine parses these inputs: a radix of 36, leading
       // spaces and a leading 0, a stray "0x", and a second decimal point. For parseFloat, the
       // exponent 4294967297 is 2^32 + 1 and the result is 10, as if the exponent were 1.
       a.PushInt(36).Push("-0x100").PushInt(2).Push("parseInt").Op(0x3D).Trace();
       a.Push("  077").PushInt(1).Push("parseInt").Op(0x3D).Trace();
       a.Push("0x -100").PushInt(1).Push("parseInt").Op(0x3D).Trace();
       a.Push("1.2345.6e50").PushInt(1).Push("parseFloat").Op(0x3D).Trace();
       a.Push("1e4294967297").PushInt(1).Push("parseFloat").Op(0x3D).Trace();
       // The unescape results fix how malformed % escapes and %u sequences are handled.
       a.Push("One%20+mo%2+re").PushInt(1).Push("unescape").Op(0x3D).Trace();
       a.Push("%u0100").PushInt(1).Push("unescape").Op(0x3D).Trace();
     },
     {"1540944", "77", "-256", "1.23456", "10", "One  moe", "0100"}},
    {"watch_decides_the_stored_value",
     10,
     [](Actions& a) {
       Actions watcher;
       // The watcher returns the new value with "!" appended, and that return value is what gets
       // stored.
       watcher.GetVariable("v").Push("!").Op(0x47).Op(0x3E);
       a.Function("w", {"n", "old", "v"}, watcher);
       a.Push("o").PushInt(0).Push("Object").Op(0x40).Op(0x3C);
       // watch is called as a method with two arguments, the name "k" and the function w; it
       // traces true on success.
       a.GetVariable("w").Push("k").PushInt(2).GetVariable("o").Push("watch").Op(0x52).Trace();
       a.GetVariable("o").Push("k").Push("v").Op(0x4F);
       a.GetVariable("o").Push("k").Op(0x4E).Trace();
       // After unwatch succeeds, storing "w" keeps the value unchanged.
       a.Push("k").PushInt(1).GetVariable("o").Push("unwatch").Op(0x52).Trace();
       a.GetVariable("o").Push("k").Push("w").Op(0x4F);
       a.GetVariable("o").Push("k").Op(0x4E).Trace();
     },
     {"true", "v!", "true", "w"}},
};

class BytecodeTest : public ::testing::TestWithParam<BytecodeCase> {};

TEST_P(BytecodeTest, TracesMatch) {
  const BytecodeCase& c = GetParam();
  Actions actions;
  c.build(actions);
  // Each case becomes a one-frame movie of its SWF version, run for a single tick.
  EXPECT_EQ(RunFrames(Movie(c.version).Frame(actions).Build()), c.traces) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Core, BytecodeTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(EngineFsCommand, RaisesCommandWithArgumentsAndOtherUrlsGoToGetUrl) {
  Recorder host;
  Actions a;
  // Both helper calls become getURL actions; only the URL with the FSCommand prefix reaches
  // OnFSCommand, with the prefix removed.
  a.FsCommand("vantrel.msgbox", "hello,world").GetUrl("http://example.test/", "_blank");
  // GetURL2 (0x9A) reads the URL and target from the stack, so the same prefix works there and
  // yields "quit|now".
  a.Push("FSCommand:quit").Push("now").Op(0x9A, Bytes{0});
  RunFrames(Movie().Frame(a).Build(), 1, &host);
  EXPECT_EQ(host.commands, (std::vector<std::string>{"vantrel.msgbox|hello,world", "quit|now"}));
  EXPECT_EQ(host.urls, (std::vector<std::string>{"http://example.test/|_blank"}));
}

TEST(EngineFsCommand, HandlerMayCallBackIntoTheEngineWhileTheActionRuns) {
  Recorder host;
  Engine engine(host);
  // The handler reads and writes variables, jumps and plays while the FSCommand action is in
  // progress.
  host.onCommand = [&](const std::string& command, const std::string&) {
    if (command != "ask") return;
    EXPECT_EQ(engine.GetVariable("question"), std::optional<std::string>("why"));
    engine.SetVariable("answer", "42");
    EXPECT_TRUE(engine.GotoLabel("reply"));
    engine.Play();
  };
  Actions first;
  // Op(0x07) is Stop. The trace must show "42", set by the handler before GetVariable ran, and
  // Stop then overrides the handler's Play.
  first.SetVariable("question", "why").FsCommand("ask", "").GetVariable("answer").Trace().Op(0x07);
  Actions reply;
  reply.TraceText("reply frame");
  Actions third;
  third.TraceText("third frame");
  Movie movie;
  movie.Frame(first).Frame(reply, "reply").Frame(third);
  engine.Load(movie.Build());
  engine.Tick();
  // The action list finished (trace of the new value, then Stop) before the label's actions ran.
  EXPECT_EQ(host.traces, (std::vector<std::string>{"42", "reply frame"}));
  // Frames are counted from 0, so 1 is the frame labelled "reply".
  EXPECT_EQ(engine.CurrentFrame(), 1);
  EXPECT_FALSE(engine.IsPlaying());
}

TEST(EngineFsCommand, HandlerGotoFrameAndReloadOfVariablesAreSafe) {
  Recorder host;
  Engine engine(host);
  int calls = 0;
  host.onCommand = [&](const std::string&, const std::string&) {
    ++calls;
    // GotoFrame(2) is the third frame, and the hundred new variables are added while the action
    // list is still executing.
    engine.GotoFrame(2);
    for (int i = 0; i < 100; ++i) engine.SetVariable("v" + std::to_string(i), "x");
  };
  Actions first;
  first.FsCommand("go", "").TraceText("still running").Op(0x07);
  Actions second, third;
  second.TraceText("second");
  third.TraceText("third");
  engine.Load(Movie().Frame(first).Frame(second).Frame(third).Build());
  engine.Tick();
  EXPECT_EQ(calls, 1);
  // "second" never runs. The first list finishes, including its Stop, and only then does the goto
  // target's trace appear.
  EXPECT_EQ(host.traces, (std::vector<std::string>{"still running", "third"}));
  EXPECT_EQ(engine.GetVariable("v99"), std::optional<std::string>("x"));
}

TEST(EngineVariables, HostVariablesAreVisibleToTheFirstFrame) {
  Recorder host;
  Engine engine(host);
  Actions a;
  a.GetVariable("fromHost").Trace();
  engine.Load(Movie().Frame(a).Build());
  // A variable set after Load but before the first Tick is already there when frame 1's actions
  // run.
  engine.SetVariable("fromHost", "set before the first tick");
  engine.Tick();
  EXPECT_EQ(host.traces, (std::vector<std::string>{"set before the first tick"}));
}

TEST(EngineVariables, MissingNullAndUndefinedAreNullopt) {
  Recorder host;
  Engine engine(host);
  Actions a;
  // Op(0x1D) is SetVariable; null and undefined read back as nullopt, but an empty string is a
  // real value.
  a.Push("n").PushNull().Op(0x1D).Push("u").PushUndefined().Op(0x1D).SetVariable("s", "");
  engine.Load(Movie().Frame(a).Build());
  engine.Tick();
  EXPECT_EQ(engine.GetVariable("missing"), std::nullopt);
  EXPECT_EQ(engine.GetVariable("n"), std::nullopt);
  EXPECT_EQ(engine.GetVariable("u"), std::nullopt);
  EXPECT_EQ(engine.GetVariable("s"), std::optional<std::string>(""));
  EXPECT_EQ(engine.GetVariable("/:s"), std::optional<std::string>(""));
}

// Each frame traces "frame N" and carries the label "labelN", so traces show which frames ran and
// in what order.
Movie ThreeFrames() {
  Movie movie;
  for (int i = 1; i <= 3; ++i)
    movie.Frame(Actions().TraceText("frame " + std::to_string(i)), "label" + std::to_string(i));
  return movie;
}

TEST(EngineTimeline, LoopsToTheFirstFrameWhenLooping) {
  // Five ticks over three frames wrap back to frame 1 after frame 3.
  EXPECT_EQ(RunFrames(ThreeFrames().Build(), 5),
            (std::vector<std::string>{"frame 1", "frame 2", "frame 3", "frame 1", "frame 2"}));
}

TEST(EngineTimeline, StopsAtTheLastFrameWhenNotLooping) {
  Recorder host;
  Engine engine(host);
  engine.Load(ThreeFrames().Build());
  // With looping off, the fourth and fifth ticks do nothing and playback stops on frame index 2.
  engine.SetLoop(false);
  for (int i = 0; i < 5; ++i) engine.Tick();
  EXPECT_EQ(host.traces, (std::vector<std::string>{"frame 1", "frame 2", "frame 3"}));
  EXPECT_EQ(engine.CurrentFrame(), 2);
  EXPECT_FALSE(engine.IsPlaying());
}

TEST(EngineTimeline, LabelsFramesPlayAndStop) {
  Recorder host;
  Engine engine(host);
  engine.Load(ThreeFrames().Background(0x123456).Build());
  // The background colour is read from the loaded movie before any tick.
  EXPECT_EQ(engine.BackgroundColor(), 0x123456u);
  engine.Tick();
  // GotoLabel and GotoFrame run the target frame's actions at once, outside Tick. That is why
  // "frame 3" and "frame 2" appear between ticks, and the stopped Tick adds nothing.
  EXPECT_TRUE(engine.GotoLabel("label3"));
  EXPECT_EQ(engine.CurrentFrame(), 2);
  EXPECT_FALSE(engine.GotoLabel("nowhere"));
  engine.GotoFrame(1);
  EXPECT_EQ(engine.CurrentFrame(), 1);
  engine.Stop();
  engine.Tick();
  EXPECT_EQ(engine.CurrentFrame(), 1);
  engine.Play();
  engine.Tick();
  EXPECT_EQ(engine.CurrentFrame(), 2);
  EXPECT_EQ(host.traces, (std::vector<std::string>{"frame 1", "frame 3", "frame 2", "frame 3"}));
}

TEST(EngineTimeline, ScriptGotoRunsTheTargetFrameAfterTheCurrentList) {
  Movie movie;
  // A script goto does not cut the list short: "after goto" runs first, then the labelled frame;
  // "skipped" never runs.
  movie.Frame(Actions().GotoLabel("end").TraceText("after goto"));
  movie.Frame(Actions().TraceText("skipped"));
  movie.Frame(Actions().TraceText("end frame"), "end");
  EXPECT_EQ(RunFrames(movie.Build(), 1), (std::vector<std::string>{"after goto", "end frame"}));
}

TEST(EngineLoad, CompressedMoviesLoad) {
  Recorder host;
  Engine engine(host);
  // Build(true) produces a compressed file; the header checks below read the builder's version 10,
  // three frames and 12 fps.
  engine.Load(ThreeFrames().Build(true));
  EXPECT_TRUE(engine.Header().compressed);
  EXPECT_EQ(engine.Header().version, 10);
  EXPECT_EQ(engine.Header().frameCount, 3);
  EXPECT_DOUBLE_EQ(engine.Header().frameRate, 12.0);
  engine.Tick();
  EXPECT_EQ(host.traces, (std::vector<std::string>{"frame 1"}));
}

TEST(EngineLoad, UnknownTagsAreSkipped) {
  Movie movie;
  // Tag code 777 is unknown to the engine, and its 100 bytes must be stepped over to reach the
  // frame.
  movie.RawTag(777, Bytes(100, 0xAB)).Frame(Actions().TraceText("ok"));
  EXPECT_EQ(RunFrames(movie.Build()), (std::vector<std::string>{"ok"}));
}

// Returns the SwfError message, or an empty string if the load succeeded; a failed load must leave
// the engine unloaded.
std::string LoadError(const Bytes& bytes) {
  Recorder host;
  Engine engine(host);
  try {
    engine.Load(bytes);
  } catch (const SwfError& error) {
    EXPECT_FALSE(engine.Loaded());
    return error.message;
  }
  return "";
}

// A file with nothing playable is refused with a reason a user can act on.
TEST(EngineLoad, MoviesWithNothingPlayableFailClearly) {
  Bytes good = ThreeFrames().Build();
  Bytes packed = ThreeFrames().Build(true);
  struct Bad {
    const char* name;
    Bytes bytes;
    const char* messagePart;
  };
  Bytes wrongSignature = good;
  // Changing the first byte leaves a valid length and body, so only the signature check can fail.
  wrongSignature[0] = 'X';
  Bytes corruptZlib = packed;
  // XOR from offset 10 on leaves the 8-byte file header and the first two compressed bytes intact,
  // so inflating starts but cannot finish.
  for (size_t i = 10; i < corruptZlib.size(); ++i) corruptZlib[i] ^= 0x5A;
  // Keeps the file header and the movie header fields that follow (8 + 9 + 4 = 21 bytes), then
  // appends a zero End tag, giving a well-formed file with no frame.
  Bytes headerOnly(good.begin(), good.begin() + 8 + 9 + 4);
  headerOnly.push_back(0);
  headerOnly.push_back(0);  // End
  // The declared length is rewritten to the new size, 23, so that mismatch is not what gets
  // reported.
  headerOnly[4] = static_cast<uint8_t>(headerOnly.size());
  // Ending 5 bytes past the movie header cuts inside the first tag, before any frame is complete.
  Bytes cutBeforeFirstFrame(good.begin(), good.begin() + 8 + 9 + 4 + 5);
  const Bad cases[] = {
      {"empty", {}, "too short"},
      {"signature", wrongSignature, "signature"},
      {"corrupt zlib", corruptZlib, "does not inflate"},
      {"declared length zero", Bytes{'F', 'W', 'S', 8, 0, 0, 0, 0}, "declared length"},
      {"no frame", headerOnly, "no frame to play"},
      {"cut before the first frame", cutBeforeFirstFrame, "truncated before its first frame"},
      {"cut inside the header", Bytes(good.begin(), good.begin() + 12), "inside its header"},
  };
  // Only a fragment of each message is required, so wording can change around the key phrase.
  for (const Bad& bad : cases) {
    std::string message = LoadError(bad.bytes);
    EXPECT_NE(message.find(bad.messagePart), std::string::npos) << bad.name << ": " << message;
  }
}

// As the Flash Player does, a short or damaged file plays every complete tag it holds; its
// timeline is not complete, so it does not loop.
TEST(EngineLoad, ShortAndDamagedFilesPlayTheirCompleteTags) {
  Bytes good = ThreeFrames().Build();
  Bytes withoutEnd = ThreeFrames().Body();
  // Body() is everything after the 8-byte file header; dropping its last 2 bytes removes the End
  // tag.
  withoutEnd.resize(withoutEnd.size() - 2);
  Bytes declaredLonger{'F', 'W', 'S', 10};
  // The declared length claims 10 more bytes than are present, so the file is short, not merely
  // lacking End.
  testing::Put32(declaredLonger, static_cast<uint32_t>(withoutEnd.size() + 8 + 10));
  declaredLonger.insert(declaredLonger.end(), withoutEnd.begin(), withoutEnd.end());
  // Four ticks show only three frames: an incomplete timeline does not loop.
  EXPECT_EQ(RunFrames(declaredLonger, 4),
            (std::vector<std::string>{"frame 1", "frame 2", "frame 3"}));

  // Dropping the last 6 bytes removes the End tag and part of the third frame, so only two frames
  // play; the length byte is rewritten to match.
  Bytes cutInTag(good.begin(), good.end() - 6);
  cutInTag[4] = static_cast<uint8_t>(cutInTag.size());
  EXPECT_EQ(RunFrames(cutInTag, 4), (std::vector<std::string>{"frame 1", "frame 2"}));

  // A compressed body cut short plays what inflated.
  Bytes packed = ThreeFrames().Build(true);
  // Losing the last 12 compressed bytes truncates the inflated body; only the first frame is
  // required to play.
  Bytes shortZlib(packed.begin(), packed.end() - 12);
  std::vector<std::string> traces = RunFrames(shortZlib, 4);
  ASSERT_FALSE(traces.empty());
  EXPECT_EQ(traces[0], "frame 1");
}

// As in the Flash Player: a DefineFunction2 body whose flags suppress "this" (without preloading
// it) reads the name as undefined; without the flag it is the timeline's clip.
TEST(EngineFunctions, SuppressedThisReadsUndefined) {
  Actions body;
  // The body traces what the name "this" reads (0x1C GetVariable, 0x26 Trace) and returns
  // undefined.
  body.Push("this").Op(0x1C).Op(0x26).PushUndefined().Op(0x3E);
  Actions a;
  // Flags 0x02 on "suppressed" and 0 on "plain" are the only difference between the two functions.
  a.Function2("suppressed", 1, 0x02, {}, body).Function2("plain", 1, 0, {}, body);
  // Each call's return value is popped so nothing is left on the stack between them.
  a.PushInt(0).Push("suppressed").Op(0x3D).Op(0x17);
  a.PushInt(0).Push("plain").Op(0x3D).Op(0x17);
  Movie movie;
  movie.Frame(a);
  EXPECT_EQ(RunFrames(movie.Build()), (std::vector<std::string>{"undefined", "_level0"}));
}

// A Push value of a type the player does not know pushes undefined; the rest of that Push is
// skipped and the script goes on.
TEST(EngineFunctions, UnknownPushTypePushesUndefined) {
  Actions a;
  // The first Push holds only the unknown type 0x0B, so the trace prints undefined.
  a.Op(0x96, Bytes{'\x0B', 'x', 'y', 0}).Op(0x26);
  // The second Push gives "a", then undefined for the unknown type, and drops the bytes after it.
  // Two traces therefore print undefined first, then "a".
  a.Op(0x96, Bytes{0, 'a', 0, '\x0B', 1, 2, 0, 'b', 0}).Op(0x26).Op(0x26);
  a.TraceText("after");
  Movie movie;
  movie.Frame(a);
  EXPECT_EQ(RunFrames(movie.Build()),
            (std::vector<std::string>{"undefined", "undefined", "a", "after"}));
}

// SWF 6 and earlier look names up ignoring case: an exact match first, then the earliest
// added; a miss among many properties finds nothing.
TEST(EngineProperties, VersionSixNamesIgnoreCase) {
  Actions a;
  // 200 properties are added before the tests, so a miss has to search many names without finding
  // any.
  a.Push("o").PushInt(0).Push("Object").Op(0x40).Op(0x1D);
  for (int i = 0; i < 200; ++i)
    a.GetVariable("o").Push("p" + std::to_string(i)).PushInt(i).Op(0x4F);
  a.GetVariable("o").Push("Name").Push("first").Op(0x4F);
  // In SWF 6 "NAME" matches the existing "Name", so this overwrites it and "name" reads "second".
  a.GetVariable("o").Push("NAME").Push("second").Op(0x4F);  // the same property
  a.GetVariable("o").Push("name").Op(0x4E).Op(0x26);
  // "P150" finds p150 only when case is ignored.
  a.GetVariable("o").Push("P150").Op(0x4E).Op(0x26);
  a.GetVariable("o").Push("missing").Op(0x4E).Op(0x26);
  Movie six(6);
  six.Frame(a);
  EXPECT_EQ(RunFrames(six.Build()), (std::vector<std::string>{"second", "150", "undefined"}));
  Movie seven(7);
  seven.Frame(a);
  // From SWF 7 case matters, so all three lookups miss.
  EXPECT_EQ(RunFrames(seven.Build()),
            (std::vector<std::string>{"undefined", "undefined", "undefined"}));
}

// The ScriptLimits tag: recursion depth, then the time limit in seconds.
Bytes ScriptLimitsTag(int depth, int seconds) {
  // Both fields are written as 16-bit little-endian values.
  return Bytes{static_cast<uint8_t>(depth), static_cast<uint8_t>(depth >> 8),
               static_cast<uint8_t>(seconds), static_cast<uint8_t>(seconds >> 8)};
}

// A script stops only at its time limit: 15 seconds without a ScriptLimits tag, however many
// actions it runs before that.
TEST(EngineLimits, EndlessLoopIsAbandonedAtTheTimeLimitAndTheMovieGoesOn) {
  Movie movie;
  // The first frame jumps to itself forever; the second tick must still reach the next frame.
  movie.Frame(Actions().TraceText("start").Label("spin").Jump("spin"));
  movie.Frame(Actions().TraceText("next frame"));
  Recorder host;
  // At 1 ms per reading, the 15-second default takes 15000 clock readings to reach.
  host.step = 1;  // a millisecond per look at the clock
  EXPECT_EQ(RunFrames(movie.Build(), 2, &host),
            (std::vector<std::string>{
                "start",
                "Script abandoned: the script ran longer than 15 seconds, the movie's script "
                "time limit (ScriptLimits).",
                "next frame"}));
  // The clock was read about once per 4096 actions: 15,000 readings, some 60 million actions.
  EXPECT_GT(host.now, 1000 + 15000);
  // The upper bound shows the engine stops within about 100 readings once the limit has passed.
  EXPECT_LT(host.now, 1000 + 15100);
}

// The time counts over the frame: scripts that queue one another without end (a frame that
// goes to the next, which goes back) are stopped as one endless script is.
TEST(EngineLimits, ScriptsThatQueueEachOtherStopAtTheTimeLimit) {
  Movie movie;
  // Tag 65 carries the limits: depth 256 and 1 second.
  movie.RawTag(65, ScriptLimitsTag(256, 1));
  // NextFrame and PrevFrame queue each other's frame without end, all within one tick.
  movie.Frame(Actions().Op(0x04));  // NextFrame
  movie.Frame(Actions().Op(0x05));  // PrevFrame
  Recorder host;
  host.step = 1;
  std::vector<std::string> traces = RunFrames(movie.Build(), 1, &host);
  ASSERT_FALSE(traces.empty());
  EXPECT_EQ(traces[0],
            "Script abandoned: the script ran longer than 1 second, the movie's script time "
            "limit (ScriptLimits).");
}

TEST(EngineLimits, TheScriptLimitsTagSetsTheTimeLimit) {
  Movie movie;
  movie.RawTag(65, ScriptLimitsTag(256, 2));
  // Jumping to its own label makes this frame an endless loop with no trace before it.
  movie.Frame(Actions().Label("spin").Jump("spin"));
  Recorder host;
  host.step = 1;
  EXPECT_EQ(RunFrames(movie.Build(), 1, &host),
            (std::vector<std::string>{"Script abandoned: the script ran longer than 2 seconds, "
                                      "the movie's script time limit (ScriptLimits)."}));
  // A 2-second limit must stop the loop well before the default 15 seconds would.
  EXPECT_LT(host.now, 1000 + 2100);
}

// getTimer reads the host's clock at every call, so a script can spread its work over frames
// with while (getTimer() - start < 10) { ... }.
TEST(EngineClock, GetTimerReadsTheClockAtEveryCall) {
  Actions a;
  // start takes the first reading, 1001; count starts as the string "0", which Increment turns
  // into a number.
  a.SetVariable("count", "0").Push("start").Op(0x34).Op(0x1D);
  // Each pass reads the clock once: readings 1002 to 1010 give differences 1 to 9, which are below
  // 10 and count. Reading 1011 gives 10 and exits, so count is 9.
  a.Label("loop").Op(0x34).GetVariable("start").Op(0x0B).PushInt(10).Op(0x48).Op(0x12).If("done");
  a.Push("count").GetVariable("count").Op(0x50).Op(0x1D).Jump("loop");
  a.Label("done").GetVariable("count").Op(0x26);
  Movie movie;
  movie.Frame(a);
  Recorder host;
  host.step = 1;  // a millisecond per reading
  EXPECT_EQ(RunFrames(movie.Build(), 1, &host), (std::vector<std::string>{"9"}));
}

// A long loop well within the time limit finishes: no count of actions ends it.
TEST(EngineLimits, FiveMillionActionsRunToTheEnd) {
  Actions a;
  a.PushInt(0).StoreRegister(1).Op(0x17);
  // A million passes of about five actions each. RunFrames' own Recorder has step 0, so the clock
  // never moves and only an action count could stop the loop.
  a.Label("loop").PushRegister(1).PushInt(1'000'000).Op(0x48).Op(0x12).If("done");
  a.PushRegister(1).Op(0x50).StoreRegister(1).Op(0x17).Jump("loop");
  a.Label("done").PushRegister(1).Op(0x26);
  Movie movie;
  movie.Frame(a);
  EXPECT_EQ(RunFrames(movie.Build()), (std::vector<std::string>{"1000000"}));
}

Actions RecursingFrame() {
  Actions body;
  // recurse calls itself with no base case, so only the depth limit ends it.
  body.PushInt(0).Push("recurse").Op(0x3D).Op(0x3E);
  Actions frame;
  // "unreached" proves the rest of the frame is abandoned along with the recursion.
  frame.Function("recurse", {}, body).PushInt(0).Push("recurse").Op(0x3D).TraceText("unreached");
  return frame;
}

// Without a ScriptLimits tag, the depth limit is 256, and the next frame still plays after the
// abandonment.
TEST(EngineLimits, RunawayRecursionStopsAtTheCallDepth) {
  Movie movie;
  movie.Frame(RecursingFrame());
  movie.Frame(Actions().TraceText("next frame"));
  EXPECT_EQ(RunFrames(movie.Build(), 2),
            (std::vector<std::string>{"Script abandoned: 256 levels of recursion were exceeded, "
                                      "the movie's recursion limit.",
                                      "next frame"}));
}

TEST(EngineLimits, TheScriptLimitsTagSetsTheRecursionDepth) {
  Actions body;
  // depth = depth + 1; recurse();
  body.Push("depth").GetVariable("depth").Op(0x50).Op(0x1D);
  body.PushInt(0).Push("recurse").Op(0x3D).Op(0x3E);
  Actions frame;
  frame.SetVariable("depth", "0").Function("recurse", {}, body);
  frame.PushInt(0).Push("recurse").Op(0x3D);
  Movie movie;
  // Depth 40 from the tag; the second frame then reads the counter to show how many calls began.
  movie.RawTag(65, ScriptLimitsTag(40, 15));
  movie.Frame(frame);
  movie.Frame(Actions().Push("depth").Op(0x1C).Op(0x26));
  // The counter left at 40 shows that variables written before abandonment survive into the next
  // frame.
  EXPECT_EQ(RunFrames(movie.Build(), 2),
            (std::vector<std::string>{"Script abandoned: 40 levels of recursion were exceeded, "
                                      "the movie's recursion limit.",
                                      "40"}));
}

TEST(EngineLimits, StringDoublingIsBounded) {
  Movie movie;
  Actions a;
  a.SetVariable("s", "xxxxxxxxxxxxxxxx").Label("grow");
  // Each pass doubles s from 16 characters, so within about 25 passes a concatenation would exceed
  // 256 MB and the script is abandoned.
  a.Push("s").GetVariable("s").GetVariable("s").Op(0x21).Op(0x1D).Jump("grow");
  movie.Frame(a).Frame(Actions().TraceText("survived"));
  std::vector<std::string> traces = RunFrames(movie.Build(), 2);
  ASSERT_EQ(traces.size(), 2u);
  EXPECT_EQ(traces[0],
            "Script abandoned: a string would be longer than 256 MB, the built-in player's limit "
            "for one string.");
  EXPECT_EQ(traces[1], "survived");
}

// Memory limits count what is alive: strings dropped at once do not add up.
TEST(EngineLimits, AMegabyteStringBuiltByAppends) {
  Actions a;
  // s = ""; i = 0; while (i < 1048576) { s = s + "x"; i++; } trace(s.length);
  a.SetVariable("s", "").PushInt(0).StoreRegister(1).Op(0x17);
  // A million appends. The discarded intermediate strings total about 2^20 * (2^20 + 1) / 2,
  // roughly 5.5e11 characters, yet at any time only one string of at most 1 MB is alive.
  a.Label("loop").PushRegister(1).PushInt(1 << 20).Op(0x48).Op(0x12).If("done");
  a.Push("s").GetVariable("s").Push("x").Op(0x47).Op(0x1D);
  a.PushRegister(1).Op(0x50).StoreRegister(1).Op(0x17).Jump("loop");
  a.Label("done").GetVariable("s").Push("length").Op(0x4E).Op(0x26);
  Movie movie;
  movie.Frame(a);
  EXPECT_EQ(RunFrames(movie.Build()), (std::vector<std::string>{"1048576"}));
}

TEST(EngineLimits, AnArrayOfAMillionNumbers) {
  Actions a;
  // a = []; i = 0; while (i < 1000000) { a.push(i); i++; } trace(a.length); trace(a[999999]);
  a.Push("a").PushInt(0).Op(0x42).Op(0x1D).PushInt(0).StoreRegister(1).Op(0x17);
  a.Label("loop").PushRegister(1).PushInt(1'000'000).Op(0x48).Op(0x12).If("done");
  // push is called as a method with one argument, and its return value is popped.
  a.PushRegister(1).PushInt(1).GetVariable("a").Push("push").Op(0x52).Op(0x17);
  a.PushRegister(1).Op(0x50).StoreRegister(1).Op(0x17).Jump("loop");
  a.Label("done").GetVariable("a").Push("length").Op(0x4E).Op(0x26);
  // Reading index 999999 checks that the last element holds its own index.
  a.GetVariable("a").PushInt(999'999).Op(0x4E).Op(0x26);
  Movie movie;
  movie.Frame(a);
  EXPECT_EQ(RunFrames(movie.Build()), (std::vector<std::string>{"1000000", "999999"}));
}

}  // namespace
}  // namespace vantrel::player
