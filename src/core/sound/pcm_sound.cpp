/*
 * Decodes SWF sound data into interleaved 16-bit samples. DecodeSound picks the path by codec.
 * Uncompressed data goes through DecodePcm as little-endian and is cut to frameLimit afterwards.
 * ADPCM stops at frameLimit itself, and any other codec yields an empty sound with the format's
 * rate and channel count. The ADPCM stream is a 2-bit code size followed by packets, each opening
 * with a raw 16-bit sample and 6-bit step index per channel, then one code per channel per frame.
 */
#include "core/sound/pcm_sound.h"

#include <algorithm>
#include <array>

namespace vantrel::sound {
namespace {

// The table has 89 entries, indexed by a channel's step index, which is kept within 0..88.
constexpr std::array<int, 89> kStepSizes = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,   21,    23,
    25,    28,    31,    34,    37,    41,    45,    50,    55,    60,    66,   73,    80,
    88,    97,    107,   118,   130,   143,   157,   173,   190,   209,   230,  253,   279,
    307,   337,   371,   408,   449,   494,   544,   598,   658,   724,   796,  876,   963,
    1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,  2272,  2499,  2749, 3024,  3327,
    3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,  9493, 10442, 11487,
    12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};

// How the step index moves after a code, by the code's magnitude, for 2, 3, 4 and 5-bit codes.
constexpr int kIndexShift2[] = {-1, 2};
// Each table has one entry per magnitude, 2^(bits-1) in all, and kIndexShifts picks the table by
// bits - 2.
constexpr int kIndexShift3[] = {-1, -1, 2, 4};
constexpr int kIndexShift4[] = {-1, -1, -1, -1, 2, 4, 6, 8};
constexpr int kIndexShift5[] = {-1, -1, -1, -1, -1, -1, -1, -1, 1, 2, 4, 6, 8, 10, 13, 16};
constexpr const int* kIndexShifts[] = {kIndexShift2, kIndexShift3, kIndexShift4, kIndexShift5};

// The header frame counts as one of these, so 4095 coded frames follow it.
constexpr int kAdpcmPacketFrames = 4096;

// Most significant bit first, as SWF packs bit fields.
class BitReader {
 public:
  explicit BitReader(std::span<const uint8_t> data) : data_(data) {}
  size_t BitsLeft() const { return data_.size() * 8 - position_; }
  uint32_t Read(int count) {
    uint32_t value = 0;
    for (int i = 0; i < count; ++i, ++position_) {
      // Bit 10, for example, is byte 1 shifted right by 5: the third bit from the top.
      int bit = (data_[position_ / 8] >> (7 - position_ % 8)) & 1;
      value = (value << 1) | static_cast<uint32_t>(bit);
    }
    return value;
  }

 private:
  std::span<const uint8_t> data_;
  size_t position_ = 0;
};

struct AdpcmChannel {
  int sample = 0;
  int index = 0;
};

int16_t Clamp16(int value) {
  return static_cast<int16_t>(std::clamp(value, -32768, 32767));
}

int16_t DecodeCode(AdpcmChannel& channel, uint32_t code, int bits) {
  // Take a 4-bit code 1011 with step s: the sign bit is 8 and the magnitude is 3. The loop adds
  // s/2 and s/4, the line after it adds s/8, and the set sign bit subtracts the total.
  uint32_t signBit = 1u << (bits - 1);
  uint32_t magnitude = code & (signBit - 1);
  int step = kStepSizes[channel.index];
  int difference = 0;
  for (uint32_t bit = signBit >> 1; bit != 0; bit >>= 1, step >>= 1) {
    if (magnitude & bit) difference += step;
  }
  difference += step;  // half of the last step: the difference is rounded to the middle
  channel.sample =
      Clamp16(code & signBit ? channel.sample - difference : channel.sample + difference);
  // The next step index moves by the magnitude's shift and is clamped to the table's range.
  channel.index = std::clamp(channel.index + kIndexShifts[bits - 2][magnitude], 0, 88);
  return static_cast<int16_t>(channel.sample);
}

}  // namespace

PcmSound DecodePcm(std::span<const uint8_t> data, const SoundFormat& format, ByteOrder order) {
  PcmSound sound{format.rate, format.Channels(), {}};
  size_t bytesPerFrame = static_cast<size_t>(format.Channels()) * (format.sixteenBit ? 2 : 1);
  // Only whole frames count: 5 bytes of 16-bit stereo give 1 frame, or 2 samples.
  size_t count = data.size() / bytesPerFrame * format.Channels();
  sound.samples.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    if (!format.sixteenBit) {
      // 8-bit samples are unsigned with 128 as silence: 0 becomes -32768 and 255 becomes 32512.
      sound.samples.push_back(static_cast<int16_t>((data[i] - 128) * 256));
      continue;
    }
    uint8_t first = data[2 * i], second = data[2 * i + 1];
    uint16_t bits = order == ByteOrder::LittleEndian ? static_cast<uint16_t>(first | second << 8)
                                                     : static_cast<uint16_t>(second | first << 8);
    sound.samples.push_back(static_cast<int16_t>(bits));
  }
  return sound;
}

PcmSound DecodeAdpcm(std::span<const uint8_t> data, const SoundFormat& format, size_t frameLimit) {
  int channels = format.Channels();
  PcmSound sound{format.rate, channels, {}};
  // Empty data returns at once, before the 2-bit header read.
  if (data.empty()) return sound;
  BitReader reader(data);
  // Codes are 2 to 5 bits wide.
  int bits = static_cast<int>(reader.Read(2)) + 2;
  size_t headerBits = static_cast<size_t>(22 * channels);
  size_t frameBits = static_cast<size_t>(bits * channels);
  // There is room for two channels' state only.
  AdpcmChannel state[2];
  size_t frames = 0;
  // A new packet starts only if a full header fits; leftover bits are ignored.
  while (frames < frameLimit && reader.BitsLeft() >= headerBits) {
    for (int c = 0; c < channels; ++c) {
      // The 16 raw bits are reinterpreted as a signed sample.
      state[c].sample = static_cast<int16_t>(reader.Read(16));
      state[c].index = static_cast<int>(reader.Read(6));
      sound.samples.push_back(static_cast<int16_t>(state[c].sample));
    }
    ++frames;
    for (int frame = 1;
         frame < kAdpcmPacketFrames && frames < frameLimit && reader.BitsLeft() >= frameBits;
         ++frame, ++frames) {
      for (int c = 0; c < channels; ++c) {
        sound.samples.push_back(DecodeCode(state[c], reader.Read(bits), bits));
      }
    }
  }
  return sound;
}

PcmSound DecodeSound(std::span<const uint8_t> data, const SoundFormat& format, size_t frameLimit) {
  switch (format.codec) {
    case SoundCodec::PcmNative:
    case SoundCodec::PcmLittleEndian: {
      PcmSound sound = DecodePcm(data, format, ByteOrder::LittleEndian);
      // Whole frames beyond the limit are dropped; ADPCM needs no such cut because it stops
      // decoding at the limit.
      if (sound.Frames() > frameLimit) sound.samples.resize(frameLimit * sound.channels);
      return sound;
    }
    case SoundCodec::Adpcm:
      return DecodeAdpcm(data, format, frameLimit);
    default:
      return PcmSound{format.rate, format.Channels(), {}};
  }
}

}  // namespace vantrel::sound
