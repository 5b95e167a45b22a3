/*
 * Tests the Mixer, which holds voices that each play a shared PcmSound under a sound id, a
 * SoundInfo and an optional SoundTransform. Each Mix call writes the voices, summed, into an
 * interleaved stereo buffer at 44100 frames a second. Start returns 0 when nothing was started.
 * IsPlaying, FramesPlayed, SetTransform and the stop calls act on voices already started.
 * TakeFinished hands back once each voice that played to its end. The last test reads a SoundInfo
 * from SWF bytes through SwfReader.
 */
#include "core/sound/mixer.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/swf/swf_reader.h"
#include "sound_test_signals.h"

namespace vantrel::sound {
namespace {

using signals::MeasuredFrequency;
using signals::Peak;
using signals::Sine;

// Builds a one-channel sound; shared_ptr lets several voices share the same samples.
std::shared_ptr<const PcmSound> Mono(int rate, std::vector<int16_t> samples) {
  return std::make_shared<const PcmSound>(PcmSound{rate, 1, std::move(samples)});
}

std::shared_ptr<const PcmSound> Constant(int16_t level, size_t frames, int rate = 44100) {
  return Mono(rate, std::vector<int16_t>(frames, level));
}

struct Output {
  std::vector<int> left, right;
};

// The buffer is prefilled with 12345, so any frame the mixer left unwritten would show. The tests
// expect zeros after a sound ends, which means Mix writes silence over every frame it is given.
// The interleaved buffer is then split into left and right.
Output MixFrames(Mixer& mixer, size_t frames) {
  std::vector<int16_t> buffer(frames * 2, 12345);
  mixer.Mix(buffer);
  Output out;
  for (size_t i = 0; i < frames; ++i) {
    out.left.push_back(buffer[2 * i]);
    out.right.push_back(buffer[2 * i + 1]);
  }
  return out;
}

// Copies the half-open range [first, end).
std::vector<int> Slice(const std::vector<int>& v, size_t first, size_t end) {
  return {v.begin() + static_cast<ptrdiff_t>(first), v.begin() + static_cast<ptrdiff_t>(end)};
}

// A 22050 Hz sound of 11025 frames lasts half a second, which is 22050 output frames at 44100. The
// silence check starts two frames late to allow for the last source frame being held. A mono sound
// must come out the same on both channels.
TEST(MixerTest, PlaysAToneAtItsTimeThenFallsSilentAndReportsTheEnd) {
  Mixer mixer;
  VoiceId voice = mixer.Start(1, Mono(22050, Sine(1000, 22050, 11025, 8000)), {});
  ASSERT_NE(voice, 0u);
  Output out = MixFrames(mixer, 44100);
  std::vector<int> tone = Slice(out.left, 0, 22050);
  EXPECT_NEAR(MeasuredFrequency(tone, 44100), 1000, 1);
  EXPECT_NEAR(Peak(tone), 8000, 50);
  EXPECT_EQ(tone, Slice(out.right, 0, 22050));
  EXPECT_EQ(Peak(Slice(out.left, 22052, 44100)), 0);
  EXPECT_FALSE(mixer.IsPlaying(voice));
  // TakeFinished returns the finished voice and clears the list, so a second call is empty.
  EXPECT_EQ(mixer.TakeFinished(), std::vector<VoiceId>{voice});
  EXPECT_TRUE(mixer.TakeFinished().empty());
}

// Voices are summed in a wider integer and clamped once. 30000 + 30000 − 3 × 30000 comes out as
// −30000, which could not happen if the partial sum 60000 were clamped first. StopSound(1) ends
// the voice started under sound id 1, so the total becomes −60000 and clamps to −32768.
TEST(MixerTest, SumsVoicesAndClampsInsteadOfWrapping) {
  Mixer mixer;
  mixer.Start(1, Constant(1000, 10), {});
  mixer.Start(2, Constant(2000, 10), {});
  EXPECT_EQ(MixFrames(mixer, 1).left, std::vector<int>{3000});
  mixer.StopAll();
  mixer.Start(1, Constant(30000, 10), {});
  mixer.Start(2, Constant(30000, 10), {});
  mixer.Start(3, Constant(-30000, 10), {});
  mixer.Start(4, Constant(-30000, 10), {});
  mixer.Start(5, Constant(-30000, 10), {});
  EXPECT_EQ(MixFrames(mixer, 1).left, std::vector<int>{-30000});
  mixer.StopSound(1);
  EXPECT_EQ(MixFrames(mixer, 1).left, std::vector<int>{-32768});
  mixer.StopAll();
  mixer.Start(1, Constant(30000, 10), {});
  mixer.Start(2, Constant(30000, 10), {});
  EXPECT_EQ(MixFrames(mixer, 1).left, std::vector<int>{32767});
}

// With loops = 3 the 100-frame ramp plays three times back to back, then falls silent. The source
// rate equals the output rate, so samples pass through unchanged.
TEST(MixerTest, LoopsPlayTheWholePassAgain) {
  std::vector<int16_t> ramp;
  for (int i = 0; i < 100; ++i) ramp.push_back(static_cast<int16_t>(i * 10));
  Mixer mixer;
  SoundInfo info;
  info.loops = 3;
  mixer.Start(1, Mono(44100, ramp), info);
  Output out = MixFrames(mixer, 400);
  for (int pass = 0; pass < 3; ++pass) {
    EXPECT_EQ(Slice(out.left, pass * 100, pass * 100 + 100),
              std::vector<int>(ramp.begin(), ramp.end()))
        << pass;
  }
  EXPECT_EQ(Peak(Slice(out.left, 300, 400)), 0);
}

TEST(MixerTest, InAndOutPointsCountFramesAtTheOutputRate) {
  std::vector<int16_t> ramp;
  for (int i = 0; i < 400; ++i) ramp.push_back(static_cast<int16_t>(i));
  SoundInfo info;
  info.inPoint = 40;
  info.outPoint = 200;
  info.loops = 2;
  Mixer mixer;
  mixer.Start(1, Mono(11025, ramp), info);
  // 40..200 at 44.1 kHz is source frames 10..50 of the 11.025 kHz sound, four output frames each.
  Output out = MixFrames(mixer, 400);
  // Interpolated values lose their fraction: frame 2 lies halfway from 10 to 11 and gives 10, and
  // frame 159 (49.75) gives 49. Frame 160 starts the second pass back at source frame 10, and
  // after two passes of 160 frames the rest is silent.
  EXPECT_EQ(out.left[0], 10);
  EXPECT_EQ(out.left[2], 10);
  EXPECT_EQ(out.left[159], 49);
  EXPECT_EQ(out.left[160], 10);
  EXPECT_EQ(out.left[319], 49);
  EXPECT_EQ(Peak(Slice(out.left, 320, 400)), 0);
}

// Each envelope point has a position in output frames and a left and right level, where 32768 is
// full volume. Before the first point its levels hold; between points they change in a straight
// line; after the last point they hold. At frame 250, three quarters of the way from 100 to 300,
// left is 16000 × 24576 / 32768 = 12000 and right is 4000.
TEST(MixerTest, EnvelopeMovesEachChannelBetweenItsPoints) {
  SoundInfo info;
  info.envelope = {{100, 0, 32768}, {300, 32768, 0}};
  Mixer mixer;
  mixer.Start(1, Constant(16000, 1000), info);
  Output out = MixFrames(mixer, 500);
  const struct {
    size_t frame;
    int left, right;
  } cases[] = {{0, 0, 16000},      {100, 0, 16000}, {200, 8000, 8000},
               {250, 12000, 4000}, {300, 16000, 0}, {499, 16000, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(out.left[c.frame], c.left) << c.frame;
    EXPECT_EQ(out.right[c.frame], c.right) << c.frame;
  }
}

// The envelope counts output frames from the start of the sound, not from the start of each pass.
// So frame 150, in the second pass, is past the point at 100 and silent; a count that restarted
// each pass would give 5000.
TEST(MixerTest, EnvelopeKeepsCountingAcrossLoops) {
  SoundInfo info;
  info.loops = 2;
  info.envelope = {{0, 32768, 32768}, {100, 0, 0}};
  Mixer mixer;
  mixer.Start(1, Constant(10000, 100), info);
  Output out = MixFrames(mixer, 200);
  EXPECT_EQ(out.left[50], 5000);
  EXPECT_EQ(out.left[150], 0);
}

// The five transform values combine as follows. Left out is the first value times left in plus the
// second times right in. Right out is the third value times right in plus the fourth times left
// in. The fifth scales both. For "both mixed into each": 0.5 × 10000 + 0.5 × −4000 = 3000. The
// default transform plays the sound as recorded.
TEST(MixerTest, TransformPansAndSetsTheVolume) {
  Mixer mixer;
  std::vector<int16_t> samples;
  for (int i = 0; i < 100; ++i) {
    samples.push_back(10000);
    samples.push_back(-4000);
  }
  const struct {
    const char* name;
    SoundTransform transform;
    int left, right;
  } cases[] = {
      {"as recorded", {}, 10000, -4000},
      {"half volume", {1, 0, 1, 0, 0.5}, 5000, -2000},
      {"left only", {1, 0, 0, 0, 1}, 10000, 0},
      {"channels swapped", {0, 1, 0, 1, 1}, -4000, 10000},
      {"both mixed into each", {0.5, 0.5, 0.5, 0.5, 1}, 3000, 3000},
  };
  for (const auto& c : cases) {
    mixer.StopAll();
    VoiceId voice = mixer.Start(1, std::make_shared<const PcmSound>(PcmSound{44100, 2, samples}),
                                {}, c.transform);
    Output out = MixFrames(mixer, 1);
    EXPECT_EQ(out.left[0], c.left) << c.name;
    EXPECT_EQ(out.right[0], c.right) << c.name;
    // SetTransform acts on a voice already playing; a volume of 0 silences it from the next Mix.
    mixer.SetTransform(voice, {1, 0, 1, 0, 0});
    EXPECT_EQ(MixFrames(mixer, 1).left[0], 0) << c.name;
  }
}

// Start's first argument is the sound id these rules act on. noMultiple refuses a start while a
// voice with the same id plays, but allows a different id. A plain start adds a second voice under
// id 7, so one frame sums to 1000 + 1000 + 100. The stop flag ends every voice with that id,
// starts nothing and returns 0.
TEST(MixerTest, StopAndNoMultipleRulesOfTheSoundInfo) {
  Mixer mixer;
  VoiceId first = mixer.Start(7, Constant(1000, 1000), {});
  SoundInfo noMultiple;
  noMultiple.noMultiple = true;
  EXPECT_EQ(mixer.Start(7, Constant(1000, 1000), noMultiple), 0u);
  EXPECT_NE(mixer.Start(8, Constant(100, 1000), noMultiple), 0u);
  VoiceId second = mixer.Start(7, Constant(1000, 1000), {});
  EXPECT_NE(second, 0u);
  EXPECT_EQ(MixFrames(mixer, 1).left[0], 2100);
  SoundInfo stop;
  stop.stop = true;
  EXPECT_EQ(mixer.Start(7, Constant(1000, 1000), stop), 0u);
  EXPECT_FALSE(mixer.IsPlaying(first));
  EXPECT_FALSE(mixer.IsPlaying(second));
  EXPECT_EQ(MixFrames(mixer, 1).left[0], 100);
  EXPECT_TRUE(mixer.TakeFinished().empty()) << "stopped sounds do not complete";
}

// Start returns 0 and adds no voice for a sound without samples, for a null sound, and for an
// in-point past the sound's end (500 output frames against 100).
TEST(MixerTest, NothingStartsWithoutSamplesOrWithAnEmptyRange) {
  Mixer mixer;
  EXPECT_EQ(mixer.Start(1, Constant(1, 0), {}), 0u);
  EXPECT_EQ(mixer.Start(1, nullptr, {}), 0u);
  SoundInfo pastTheEnd;
  pastTheEnd.inPoint = 500;
  EXPECT_EQ(mixer.Start(1, Constant(1, 100), pastTheEnd), 0u);
  EXPECT_EQ(Peak(MixFrames(mixer, 10).left), 0);
}

// 100 frames at 22050 Hz make 200 output frames per pass. FramesPlayed counts output frames within
// the current pass, so after 250 frames in total it reads 50, into the second pass.
TEST(MixerTest, CountsFramesOfTheCurrentPass) {
  SoundInfo info;
  info.loops = 2;
  Mixer mixer;
  VoiceId voice = mixer.Start(1, Constant(1, 100, 22050), info);
  MixFrames(mixer, 150);
  EXPECT_EQ(mixer.FramesPlayed(voice), 150u);
  MixFrames(mixer, 100);
  EXPECT_EQ(mixer.FramesPlayed(voice), 50u);
}

TEST(SoundInfoTest, ReadsEveryOptionalField) {
  std::vector<uint8_t> bytes = {0x3F,              // stop, no-multiple, all four fields
                                0x10, 0,    0, 0,  // in point 16
                                0x20, 0x01, 0, 0,  // out point 288
                                3,    0,           // 3 loops
                                2,                 // two envelope points
                                0,    0,    0, 0, 0x00, 0x80, 0,    0,  // 0: 32768, 0
                                0x44, 0xAC, 0, 0, 0,    0,    0xFF, 0x7F};
  player::SwfReader reader(bytes);
  // ReadSoundInfo reads the flag byte and then only the fields it announces, consuming them
  // exactly, so the reader ends at the last byte.
  SoundInfo info = ReadSoundInfo(reader);
  EXPECT_TRUE(info.stop);
  EXPECT_TRUE(info.noMultiple);
  EXPECT_EQ(info.inPoint, 16u);
  EXPECT_EQ(info.outPoint, 288u);
  EXPECT_EQ(info.loops, 3);
  ASSERT_EQ(info.envelope.size(), 2u);
  EXPECT_EQ(info.envelope[0].left, 32768);
  EXPECT_EQ(info.envelope[0].right, 0);
  EXPECT_EQ(info.envelope[1].position, 44100u);
  EXPECT_EQ(info.envelope[1].right, 32767);
  EXPECT_TRUE(reader.AtEnd());

  std::vector<uint8_t> plain = {0x00};
  player::SwfReader plainReader(plain);
  SoundInfo defaults = ReadSoundInfo(plainReader);
  EXPECT_FALSE(defaults.stop || defaults.noMultiple || defaults.inPoint || defaults.outPoint);
  // With flags of 0 every option stays off and loops defaults to 1.
  EXPECT_EQ(defaults.loops, 1);

  // These flags announce more than the three following bytes hold, so reading runs out and throws
  // SwfError.
  std::vector<uint8_t> cut = {0x08, 2, 0, 0};
  player::SwfReader cutReader(cut);
  EXPECT_THROW(ReadSoundInfo(cutReader), player::SwfError);
}

}  // namespace
}  // namespace vantrel::sound
