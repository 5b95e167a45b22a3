/*
 * Tests how sound data becomes 16-bit interleaved PcmSound samples. ReadSoundFormat unpacks a
 * format byte. DecodePcm and DecodeSound convert raw PCM of either sample size, byte order and
 * channel count. DecodeAdpcm is checked against AdpcmWriter, an encoder that also records the
 * exact value a decoder must rebuild for each sample. That lets the ADPCM tests compare output
 * sample for sample and also against an error bound to the source. Resampler steps through a
 * PcmSound at 44100 frames a second with interpolation and a playable range.
 */
#include "core/sound/pcm_sound.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "core/sound/resampler.h"
#include "sound_test_signals.h"

namespace vantrel::sound {
namespace {

using signals::MeasuredFrequency;
using signals::Peak;
using signals::Sine;

struct FormatCase {
  uint8_t bits;
  SoundCodec codec;
  int rate;
  bool sixteenBit;
  bool stereo;
};

TEST(SoundFormatTest, ReadsCodecRateSizeAndChannels) {
  // Each single byte carries codec, rate, sample size and channel count together; the two
  // fixed-rate Nellymoser codecs report 16000 and 8000.
  const FormatCase cases[] = {
      {0x00, SoundCodec::PcmNative, 5512, false, false},
      {0x3F, SoundCodec::PcmLittleEndian, 44100, true, true},
      {0x16, SoundCodec::Adpcm, 11025, true, false},
      {0x2B, SoundCodec::Mp3, 22050, true, true},
      {0x42, SoundCodec::Nellymoser16kHz, 16000, true, false},
      {0x52, SoundCodec::Nellymoser8kHz, 8000, true, false},
      {0x6E, SoundCodec::Nellymoser, 44100, true, false},
  };
  for (const FormatCase& c : cases) {
    SoundFormat format = ReadSoundFormat(c.bits);
    EXPECT_EQ(format.codec, c.codec) << int(c.bits);
    EXPECT_EQ(format.rate, c.rate) << int(c.bits);
    EXPECT_EQ(format.sixteenBit, c.sixteenBit) << int(c.bits);
    EXPECT_EQ(format.stereo, c.stereo) << int(c.bits);
  }
}

struct PcmCase {
  const char* name;
  SoundFormat format;
  ByteOrder order;
  std::vector<uint8_t> bytes;
  std::vector<int16_t> samples;
};

TEST(PcmDecodeTest, DecodesEverySizeOrderAndChannelCount) {
  // 8-bit samples are unsigned around 128 and scaled by 256, so 0xFF gives (255 − 128) × 256 =
  // 32512 and 0x81 gives 256. 16-bit samples follow the given byte order. Stereo stays interleaved
  // with left first. Bytes that do not fill a whole frame at the end are dropped, so 7 bytes of
  // 16-bit stereo give one frame.
  const PcmCase cases[] = {
      {"8-bit is unsigned around 128",
       {SoundCodec::PcmNative, 5512, false, false},
       ByteOrder::LittleEndian,
       {0x00, 0x80, 0xFF, 0x81},
       {-32768, 0, 32512, 256}},
      {"16-bit little-endian",
       {SoundCodec::PcmLittleEndian, 11025, true, false},
       ByteOrder::LittleEndian,
       {0x34, 0x12, 0x00, 0x80, 0xFF, 0xFF},
       {0x1234, -32768, -1}},
      {"16-bit big-endian",
       {SoundCodec::PcmNative, 22050, true, false},
       ByteOrder::BigEndian,
       {0x12, 0x34, 0x80, 0x00, 0xFF, 0xFE},
       {0x1234, -32768, -2}},
      {"stereo keeps left before right",
       {SoundCodec::PcmLittleEndian, 44100, true, true},
       ByteOrder::LittleEndian,
       {0x01, 0x00, 0x02, 0x00, 0x03, 0x00, 0x04, 0x00},
       {1, 2, 3, 4}},
      {"a partial stereo frame at the end is dropped",
       {SoundCodec::PcmLittleEndian, 44100, true, true},
       ByteOrder::LittleEndian,
       {0x01, 0x00, 0x02, 0x00, 0x03, 0x00, 0x04},
       {1, 2}},
      {"8-bit stereo",
       {SoundCodec::PcmLittleEndian, 44100, false, true},
       ByteOrder::LittleEndian,
       {0x80, 0x00, 0x40},
       {0, -32768}},
  };
  for (const PcmCase& c : cases) {
    PcmSound sound = DecodePcm(c.bytes, c.format, c.order);
    EXPECT_EQ(sound.samples, c.samples) << c.name;
    EXPECT_EQ(sound.rate, c.format.rate) << c.name;
    EXPECT_EQ(sound.channels, c.format.Channels()) << c.name;
  }
}

// DecodeSound reads PcmNative as little-endian and stops at the frame count it is given: one frame
// here, although the bytes hold two.
TEST(PcmDecodeTest, MachineOrderIsLittleEndianUpToTheDeclaredFrames) {
  SoundFormat format{SoundCodec::PcmNative, 44100, true, false};
  EXPECT_EQ(DecodeSound(std::vector<uint8_t>{0x34, 0x12, 0x78, 0x56}, format, 1).samples,
            std::vector<int16_t>{0x1234});
}

// For Mp3, Nellymoser and Speex, DecodeSound returns a sound with no samples.
TEST(PcmDecodeTest, FormatsDecodedElsewhereGiveNoSamples) {
  for (SoundCodec codec : {SoundCodec::Mp3, SoundCodec::Nellymoser, SoundCodec::Speex}) {
    SoundFormat format{codec, 22050, true, true};
    PcmSound sound = DecodeSound(std::vector<uint8_t>(100, 0x55), format, 100);
    EXPECT_TRUE(sound.samples.empty()) << int(codec);
  }
}

// Writes SWF ADPCM as the format describes it: MSB-first bit fields, a code-size field, then
// packets of 4096 frames, each opened by a raw 16-bit sample and a 6-bit step index per channel
// and followed by codes that each pick the quantized difference closest to the next sample.
class AdpcmWriter {
 public:
  // bits is the code size, 2 to 5, one per row of the index-change table; the stream opens with
  // bits − 2 written in two bits.
  explicit AdpcmWriter(int bits) : bits_(bits) { Put(static_cast<uint32_t>(bits - 2), 2); }

  // Encodes interleaved samples and returns what a decoder must reconstruct from them.
  std::vector<int16_t> Encode(const std::vector<int16_t>& samples, int channels) {
    std::vector<int16_t> expected;
    // One predictor state per channel, so at most two channels.
    State state[2];
    // Only whole frames are encoded; trailing samples that do not fill a frame are ignored.
    size_t frames = samples.size() / channels;
    for (size_t frame = 0; frame < frames; ++frame) {
      for (int c = 0; c < channels; ++c) {
        int16_t target = samples[frame * channels + c];
        // Every 4096th frame opens a packet. The state resets to the exact sample and the opening
        // index, so the expected value there equals the source sample.
        if (frame % 4096 == 0) {
          state[c] = {target, kOpeningIndex};
          Put(static_cast<uint16_t>(target), 16);
          Put(kOpeningIndex, 6);
        } else {
          Put(BestCode(state[c], target), bits_);
        }
        // Records the predictor after each step, which is the value a decoder must reproduce.
        expected.push_back(static_cast<int16_t>(state[c].predicted));
      }
    }
    return expected;
  }

  std::vector<uint8_t> Bytes() const { return bytes_; }

 private:
  struct State {
    int predicted = 0;
    int index = 0;
  };
  static constexpr int kOpeningIndex = 20;

  // The step table has 89 entries; BestCode keeps the index within 0..88 so lookups stay inside
  // it.
  static int StepSize(int index) {
    static const int kSteps[89] = {
        7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,   21,    23,
        25,    28,    31,    34,    37,    41,    45,    50,    55,    60,    66,   73,    80,
        88,    97,    107,   118,   130,   143,   157,   173,   190,   209,   230,  253,   279,
        307,   337,   371,   408,   449,   494,   544,   598,   658,   724,   796,  876,   963,
        1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,  2272,  2499,  2749, 3024,  3327,
        3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,  9493, 10442, 11487,
        12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
    return kSteps[index];
  }

  // The index change for a code's magnitude, with one row per code size. Every magnitude in the
  // lower half of a row lowers the index by one.
  int IndexChange(int magnitude) const {
    static const std::vector<std::vector<int>> kChanges = {
        {-1, 2},
        {-1, -1, 2, 4},
        {-1, -1, -1, -1, 2, 4, 6, 8},
        {-1, -1, -1, -1, -1, -1, -1, -1, 1, 2, 4, 6, 8, 10, 13, 16}};
    return kChanges[bits_ - 2][magnitude];
  }

  // The difference a code stands for: the step halved once per magnitude bit, the halves of the
  // set bits summed, plus the smallest half.
  int Difference(int step, int magnitude) const {
    int magnitudeBits = bits_ - 1;
    // For 4-bit codes, step 50 and magnitude 5 (binary 101): 50 >> 3 = 6, plus 50 for the top bit,
    // plus 50 >> 2 = 12 for the low bit, which is 68 in all.
    int sum = step >> magnitudeBits;
    for (int i = 0; i < magnitudeBits; ++i) {
      if (magnitude & (1 << (magnitudeBits - 1 - i))) sum += step >> i;
    }
    return sum;
  }

  // Tries every sign and magnitude and keeps the one whose clamped prediction lands nearest the
  // target. The strict < keeps the first on a tie, positive before negative and smaller magnitude
  // first. It then moves the state to that choice and returns the code with the sign bit above the
  // magnitude bits.
  uint32_t BestCode(State& state, int target) {
    int magnitudes = 1 << (bits_ - 1);
    int bestError = INT32_MAX;
    uint32_t bestCode = 0;
    State bestState;
    for (int negative = 0; negative < 2; ++negative) {
      for (int magnitude = 0; magnitude < magnitudes; ++magnitude) {
        int difference = Difference(StepSize(state.index), magnitude);
        int predicted =
            std::clamp(state.predicted + (negative ? -difference : difference), -32768, 32767);
        if (std::abs(predicted - target) < bestError) {
          bestError = std::abs(predicted - target);
          bestCode = static_cast<uint32_t>(negative * magnitudes + magnitude);
          bestState = {predicted, std::clamp(state.index + IndexChange(magnitude), 0, 88)};
        }
      }
    }
    state = bestState;
    return bestCode;
  }

  // Writes the low count bits of value, most significant first, starting a zeroed byte every 8
  // bits, so the last byte is padded with zero bits.
  void Put(uint32_t value, int count) {
    for (int i = count - 1; i >= 0; --i) {
      if (bitCount_ % 8 == 0) bytes_.push_back(0);
      if ((value >> i) & 1) bytes_.back() |= static_cast<uint8_t>(0x80 >> (bitCount_ % 8));
      ++bitCount_;
    }
  }

  int bits_;
  std::vector<uint8_t> bytes_;
  size_t bitCount_ = 0;
};

// Expects right to be at least as long as left.
std::vector<int16_t> Interleave(const std::vector<int16_t>& left,
                                const std::vector<int16_t>& right) {
  std::vector<int16_t> out;
  for (size_t i = 0; i < left.size(); ++i) {
    out.push_back(left[i]);
    out.push_back(right[i]);
  }
  return out;
}

// Expects a and b to be the same length.
double RmsError(const std::vector<int16_t>& a, const std::vector<int16_t>& b) {
  double sum = 0;
  for (size_t i = 0; i < a.size(); ++i) sum += double(a[i] - b[i]) * (a[i] - b[i]);
  return std::sqrt(sum / a.size());
}

TEST(AdpcmDecodeTest, DecodesEveryCodeSizeAcrossPackets) {
  // 5000 frames cross the packet boundary at 4096; the error bound halves with each bit.
  const struct {
    int bits;
    double maxRmsError;
  } cases[] = {{2, 4000}, {3, 1200}, {4, 400}, {5, 150}};
  for (const auto& c : cases) {
    for (int channels : {1, 2}) {
      std::vector<int16_t> left = Sine(440, 22050, 5000, 12000);
      std::vector<int16_t> source =
          channels == 1 ? left : Interleave(left, Sine(1000, 22050, 5000, 8000, 1.0));
      AdpcmWriter writer(c.bits);
      std::vector<int16_t> expected = writer.Encode(source, channels);
      SoundFormat format{SoundCodec::Adpcm, 22050, true, channels == 2};
      PcmSound sound = DecodeSound(writer.Bytes(), format, 5000);
      SCOPED_TRACE(::testing::Message() << c.bits << " bits, " << channels << " channels");
      EXPECT_EQ(sound.channels, channels);
      EXPECT_EQ(sound.Frames(), 5000u);
      // The exact match checks the decoder against the encoder's own reconstruction; the RMS bound
      // then checks that this reconstruction stays close to the source tone.
      EXPECT_EQ(sound.samples, expected);
      EXPECT_LT(RmsError(sound.samples, source), c.maxRmsError);
    }
  }
}

TEST(AdpcmDecodeTest, DataCutShortGivesTheCompleteFrames) {
  AdpcmWriter writer(4);
  std::vector<int16_t> expected = writer.Encode(Sine(440, 11025, 100, 9000), 1);
  std::vector<uint8_t> bytes = writer.Bytes();
  SoundFormat format{SoundCodec::Adpcm, 11025, true, false};
  // 2 bits of code size, 22 of packet header, then 4 a frame: 50 bytes hold 1 + 94 frames.
  bytes.resize(50);
  PcmSound sound = DecodeAdpcm(bytes, format, 100);
  ASSERT_EQ(sound.Frames(), 95u);
  // The 95 decoded frames must equal the first 95 values the encoder produced.
  EXPECT_TRUE(std::equal(sound.samples.begin(), sound.samples.end(), expected.begin()));
  // With no bytes, or with two bytes that hold the code-size field but not a full packet header,
  // no frame is complete and nothing is decoded.
  EXPECT_TRUE(DecodeAdpcm({}, format, 100).samples.empty());
  EXPECT_TRUE(DecodeAdpcm(std::vector<uint8_t>{0x40, 0}, format, 100).samples.empty());
}

// Drains the reader until AtEnd and keeps one channel.
std::vector<int> Channel(Resampler& reader, bool left) {
  std::vector<int> out;
  while (!reader.AtEnd()) {
    StereoFrame frame = reader.Next();
    out.push_back(left ? frame.left : frame.right);
  }
  return out;
}

// At each SWF rate, one second of a 441 Hz sine should give about 44100 frames, within one source
// frame's worth of output. Pitch must stay within half a hertz and the level near 10000; 5512 Hz
// gets a looser level tolerance.
TEST(ResamplerTest, KeepsPitchAndLevelFromEverySwfRate) {
  for (int rate : kSwfRates) {
    PcmSound sound{rate, 1, Sine(441, rate, static_cast<size_t>(rate), 10000)};
    Resampler reader(sound, 44100);
    std::vector<int> out = Channel(reader, true);
    SCOPED_TRACE(rate);
    EXPECT_NEAR(static_cast<double>(out.size()), 44100.0, 44100.0 / rate + 1);
    EXPECT_NEAR(MeasuredFrequency(out, 44100), 441, 0.5);
    EXPECT_NEAR(Peak(out), 10000, rate == 5512 ? 700 : 150);
  }
}

// At 11025 Hz each source frame spans four output frames, interpolated in a straight line per
// channel: left goes 0 to 400 in steps of 100, right 1000 to −1000 in steps of 500. The last
// source frame has no next frame, so it is held for its four output frames before AtEnd.
TEST(ResamplerTest, InterpolatesBetweenSourceFrames) {
  PcmSound sound{11025, 2, {0, 1000, 400, -1000}};
  Resampler reader(sound, 44100);
  const StereoFrame expected[] = {{0, 1000},    {100, 500},   {200, 0},     {300, -500},
                                  {400, -1000}, {400, -1000}, {400, -1000}, {400, -1000}};
  for (const StereoFrame& e : expected) {
    ASSERT_FALSE(reader.AtEnd());
    StereoFrame frame = reader.Next();
    EXPECT_EQ(frame.left, e.left);
    EXPECT_EQ(frame.right, e.right);
  }
  EXPECT_TRUE(reader.AtEnd());
}

// SetRange takes a start and an end source frame, end excluded, and moves the read position to the
// start; Rewind returns to that start. An end past the sound is cut to its length, and a start
// past the end leaves nothing to play. Mono reads the same on either channel.
TEST(ResamplerTest, PlaysOnlyItsRangeAndRewindsToIt) {
  PcmSound sound{44100, 1, {10, 20, 30, 40, 50}};
  Resampler reader(sound, 44100);
  reader.SetRange(1, 3);
  EXPECT_EQ(Channel(reader, false), (std::vector<int>{20, 30}));
  reader.Rewind();
  EXPECT_EQ(Channel(reader, true), (std::vector<int>{20, 30}));
  reader.SetRange(4, 100);
  EXPECT_EQ(Channel(reader, true), (std::vector<int>{50}));
  reader.SetRange(9, 100);
  EXPECT_TRUE(reader.AtEnd());
}

}  // namespace
}  // namespace vantrel::sound
