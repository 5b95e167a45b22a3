// Sounds of a movie as the mixer hears them: frames' StartSound tags, Sound objects, volumes and
// pans down the clip hierarchy, completions and stopping.
#include <gtest/gtest.h>

#include <memory>

#include "clip_builder.h"
#include "core/player/engine.h"
#include "trace_recorder.h"
#include "core/sound/mixer.h"

namespace vantrel::player {
namespace {

using namespace testing;

// DefineSound of uncompressed 16-bit mono at 44.1 kHz holding `frames` samples of one level.
Bytes ConstantSoundTag(int id, int16_t level, uint32_t frames) {
  // Body layout: 16-bit id, one format byte, 32-bit sample count, then each sample as a 16-bit
  // value; 14 is the tag code.
  Bytes body;
  Put16(body, static_cast<uint32_t>(id));
  body.push_back(0x3E);  // little-endian PCM, 44.1 kHz, 16-bit, mono
  Put32(body, frames);
  for (uint32_t i = 0; i < frames; ++i) Put16(body, static_cast<uint16_t>(level));
  return Movie::Tag(14, body);
}

// StartSound with a sound info of only its flags (0x20 stop, 0x10 no-multiple).
Bytes StartSoundTag(int id, uint8_t flags = 0) {
  // Body: 16-bit sound id and one flags byte of the sound info; 15 is the tag code.
  Bytes body;
  Put16(body, static_cast<uint32_t>(id));
  body.push_back(flags);
  return Movie::Tag(15, body);
}

// StartSound2 names its sound by string instead of by id; the zero byte after the name is a sound
// info with no flags set.
Bytes StartSound2Tag(const std::string& name) {
  Bytes body;
  PutString(body, name);
  body.push_back(0);
  return Movie::Tag(89, body);
}

// var name = new Sound(target...)
void NewSound(Actions& a, const std::string& name, const std::vector<V>& target = {}) {
  // Pushes the variable name first so that it lies under the new object, where the closing 0x1D
  // stores the object into that variable.
  a.Push(name);
  PushArgs(a, target);
  a.Push("Sound").Op(0x40).Op(0x1D);
}

void Call(Actions& a, const std::string& object, const std::string& method,
          const std::vector<V>& args = {}) {
  // Every method call goes through CallOn on the named variable, with 0x17 after it.
  CallOn(a, Var(object), method, args).Op(0x17);
}

// Members are declared host, mixer, engine so that the first two exist before the engine's
// constructor takes host.
struct Player {
  explicit Player(const std::vector<Bytes>& tags, bool withMixer = true) : engine(host) {
    // Without a mixer the engine never gets one, which is how the silent test runs.
    if (withMixer) engine.SetMixer(mixer);
    engine.Load(MovieOf(6, tags));
  }
  // The next frames as the output hears them: {left, right} of each.
  std::vector<std::pair<int, int>> Hear(size_t frames) {
    // Interleaved stereo: two samples per frame, left at even and right at odd positions.
    std::vector<int16_t> buffer(frames * 2);
    mixer->Mix(buffer);
    std::vector<std::pair<int, int>> out;
    for (size_t i = 0; i < frames; ++i) out.emplace_back(buffer[2 * i], buffer[2 * i + 1]);
    return out;
  }
  std::pair<int, int> HearOne() { return Hear(1)[0]; }

  TraceRecorder host;
  std::shared_ptr<sound::Mixer> mixer = std::make_shared<sound::Mixer>();
  Engine engine;
};

TEST(MovieSoundTest, FramesStartTheirSoundsAndStopThemByTheStopFlag) {
  Player player({ConstantSoundTag(1, 1000, 441), StartSoundTag(1), ShowFrameTag(), ShowFrameTag(),
                 StartSoundTag(1, 0x20), ShowFrameTag()});
  // Before the first Tick no frame has run, so no StartSound has fired.
  EXPECT_EQ(player.HearOne(), std::make_pair(0, 0)) << "nothing before the first frame";
  player.engine.Tick();
  // 441 samples at 44.1 kHz; index 441 is the first one past the sound's end.
  auto heard = player.Hear(442);
  EXPECT_EQ(heard[0], std::make_pair(1000, 1000));
  EXPECT_EQ(heard[440], std::make_pair(1000, 1000));
  EXPECT_EQ(heard[441], std::make_pair(0, 0)) << "the sound is 441 frames long";

  player.engine.Tick();  // frame 2: nothing new
  EXPECT_EQ(player.HearOne(), std::make_pair(0, 0));
  // Going back to frame 0 runs its StartSound again.
  player.engine.GotoFrame(0);
  EXPECT_EQ(player.HearOne(), std::make_pair(1000, 1000)) << "going back started it again";
  player.engine.Tick();
  EXPECT_EQ(player.HearOne(), std::make_pair(1000, 1000));
  player.engine.Tick();  // frame 3: the stop flag
  EXPECT_EQ(player.HearOne(), std::make_pair(0, 0));
}

TEST(MovieSoundTest, NoMultipleKeepsOneInstance) {
  // Each sound lasts 44100 samples, so one frame's instance is still playing when the next frame
  // starts.
  Player player({ConstantSoundTag(1, 1000, 44100), StartSoundTag(1, 0x10), ShowFrameTag(),
                 StartSoundTag(1, 0x10), ShowFrameTag(), StartSoundTag(1), ShowFrameTag()});
  player.engine.Tick();
  player.engine.Tick();
  EXPECT_EQ(player.HearOne().first, 1000);
  player.engine.Tick();
  // The third StartSound has no no-multiple flag, so it adds a second instance and two levels of
  // 1000 sum to 2000.
  EXPECT_EQ(player.HearOne().first, 2000);
}

TEST(MovieSoundTest, StartSound2NamesTheExportedSound) {
  // The export name is "Beep" and StartSound2 asks for "beep": the test needs the lookup to ignore
  // case.
  Player player({ConstantSoundTag(3, 700, 100), ExportTag(3, "Beep"), StartSound2Tag("beep"),
                 ShowFrameTag()});
  player.engine.Tick();
  EXPECT_EQ(player.HearOne().first, 700);
}

TEST(MovieSoundTest, SoundObjectStartsStopsAndCompletes) {
  Actions a;
  NewSound(a, "s");
  Call(a, "s", "attachSound", {Str("beep")});
  PushV(a, Var("s"));
  // Sets s.onSoundComplete through SetMember to a function that traces position and duration when
  // the sound ends.
  a.Push("onSoundComplete").Function("", {}, [] {
    Actions f;
    TraceJoin(f, {Str("complete "), Mem("s", "position"), Str(" of "), Mem("s", "duration")});
    return f;
  }());
  a.Op(0x4F);
  TraceJoin(a, {Str("before "), Mem("s", "position"), Str(" "), Mem("s", "duration")});
  Call(a, "s", "start", {Num(0), Num(2)});
  // 4410 samples at 44.1 kHz last 100 ms, the duration traced before start.
  Player player({ConstantSoundTag(1, 1000, 4410), ExportTag(1, "Beep"), ActionTag(a),
                 ShowFrameTag(), ShowFrameTag(), ShowFrameTag()});
  player.engine.Tick();
  EXPECT_EQ(player.host.traces, std::vector<std::string>{"before 0 100"});
  // start(0, 2) plays the sound twice: samples 0..8819 carry the level and 8820 is silent.
  auto heard = player.Hear(8821);
  EXPECT_EQ(heard[8819].first, 1000) << "two passes of 4410 frames";
  EXPECT_EQ(heard[8820].first, 0);
  // The completion is reported on the Tick after the mixer finishes, not during Mix.
  player.engine.Tick();
  EXPECT_EQ(player.host.traces.back(), "complete 100 of 100");
  player.engine.Tick();
  EXPECT_EQ(player.host.traces.size(), 2u) << "a sound completes once";
}

TEST(MovieSoundTest, OffsetPositionAndStop) {
  Actions a;
  NewSound(a, "s");
  Call(a, "s", "attachSound", {Str("beep")});
  // Starts 0.5 s into the sound, so after 4410 more samples (100 ms) the position reads 500 + 100
  // = 600.
  Call(a, "s", "start", {Num(0.5)});
  Actions later;
  TraceJoin(later, {Str("at "), Mem("s", "position")});
  Call(later, "s", "stop");
  TraceJoin(later, {Str("stopped at "), Mem("s", "position")});
  Player player({ConstantSoundTag(1, 1000, 44100), ExportTag(1, "Beep"), ActionTag(a),
                 ShowFrameTag(), ActionTag(later), ShowFrameTag()});
  player.engine.Tick();
  player.Hear(4410);
  player.engine.Tick();
  EXPECT_EQ(player.host.traces, (std::vector<std::string>{"at 600", "stopped at 600"}));
  EXPECT_EQ(player.HearOne().first, 0);
  // A stopped sound is not among the mixer's finished sounds.
  EXPECT_TRUE(player.mixer->TakeFinished().empty());
}

TEST(MovieSoundTest, VolumeAndPanOfTheSoundObject) {
  Actions a;
  NewSound(a, "s");
  Call(a, "s", "attachSound", {Str("beep")});
  // Traced before start or setVolume: a new Sound reports 100.
  CallOn(a, Var("s"), "getVolume").Trace();
  Call(a, "s", "start");
  Call(a, "s", "setVolume", {Num(50)});
  Call(a, "s", "setPan", {Num(-40)});
  Actions trace;
  CallOn(trace, Var("s"), "getVolume");
  trace.Trace();
  CallOn(trace, Var("s"), "getPan");
  trace.Trace();
  CallOn(trace, Var("s"), "getTransform");
  trace.Push("rr").Op(0x4E).Trace();
  Player player({ConstantSoundTag(1, 1000, 44100), ExportTag(1, "Beep"), ActionTag(a),
                 ActionTag(trace), ShowFrameTag()});
  player.engine.Tick();
  // Volume 50 halves 1000 to 500 on the left; pan -40 keeps 60% of that on the right, 500 × 0.6 =
  // 300.
  EXPECT_EQ(player.HearOne(), std::make_pair(500, 300));
  ASSERT_GE(player.host.traces.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(player.host.traces.end() - 3, player.host.traces.end()),
            (std::vector<std::string>{"50", "-40", "60"}));
  EXPECT_EQ(player.host.traces.front(), "100");
}

TEST(MovieSoundTest, VolumesMultiplyDownTheClipsAndTransformsCrossChannels) {
  Actions a;
  NewSound(a, "whole");
  Call(a, "whole", "setVolume", {Num(50)});
  // "whole" has no target and "inner" targets holder, where the sprite's StartSound plays.
  NewSound(a, "inner", {Var("holder")});
  Call(a, "inner", "setVolume", {Num(50)});
  a.Push("cross");
  InitObject(a, {{"ll", Num(0)}, {"lr", Num(100)}, {"rr", Num(100)}, {"rl", Num(0)}});
  a.Op(0x1D);
  Actions later;
  Call(later, "inner", "setTransform", {Var("cross")});
  Player player({ConstantSoundTag(1, 1000, 44100),
                 SpriteTag(2, 1, {StartSoundTag(1), ShowFrameTag()}), PlaceTag(1, 2, "holder"),
                 ActionTag(a), ShowFrameTag(), ActionTag(later), ShowFrameTag()});
  player.engine.Tick();
  // Both volumes apply to the holder's sound: 1000 × 0.5 × 0.5 = 250 on each channel.
  EXPECT_EQ(player.HearOne(), std::make_pair(250, 250));
  player.engine.Tick();
  // With ll 0, lr 100, rr 100, rl 0 the left 250 moves into the right channel, which then holds
  // 250 + 250 = 500.
  EXPECT_EQ(player.HearOne(), std::make_pair(0, 500)) << "the left channel moved to the right";
}

TEST(MovieSoundTest, StopAllSoundsAndStoppingAClipsSounds) {
  Actions stopClip;
  NewSound(stopClip, "s", {Var("holder")});
  Call(stopClip, "s", "stop");
  Actions stopAll;
  stopAll.Op(0x09);
  // Sound 1 plays inside holder at level 1000 and sound 2 on the root at level 10, so they sum to
  // 1010.
  Player player({ConstantSoundTag(1, 1000, 44100), ConstantSoundTag(2, 10, 44100),
                 SpriteTag(3, 1, {StartSoundTag(1), ShowFrameTag()}), PlaceTag(1, 3, "holder"),
                 StartSoundTag(2), ShowFrameTag(), ActionTag(stopClip), ShowFrameTag(),
                 ActionTag(stopAll), ShowFrameTag()});
  player.engine.Tick();
  EXPECT_EQ(player.HearOne().first, 1010);
  player.engine.Tick();
  EXPECT_EQ(player.HearOne().first, 10) << "only the holder's sound stopped";
  player.engine.Tick();
  EXPECT_EQ(player.HearOne().first, 0);
}

TEST(MovieSoundTest, WithoutAMixerTheMoviePlaysSilently) {
  Actions a;
  NewSound(a, "s");
  Call(a, "s", "attachSound", {Str("beep")});
  Call(a, "s", "start");
  TraceJoin(a, {Str("position "), Mem("s", "position")});
  Player player({ConstantSoundTag(1, 1000, 100), ExportTag(1, "Beep"), StartSoundTag(1),
                 ActionTag(a), ShowFrameTag()},
                false);
  player.engine.Tick();
  // Sound start still runs without a mixer, but its position stays 0.
  EXPECT_EQ(player.host.traces, std::vector<std::string>{"position 0"});
  EXPECT_EQ(player.HearOne(), std::make_pair(0, 0));
}

}  // namespace
}  // namespace vantrel::player
