#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "core/sound/sound_format.h"

namespace vantrel::sound {

// Decoded sound: signed 16-bit samples, channels interleaved (left first).
struct PcmSound {
  int rate = 44100;
  int channels = 1;
  std::vector<int16_t> samples;

  size_t Frames() const { return channels > 0 ? samples.size() / channels : 0; }
};

// Uncompressed samples: 8-bit ones are unsigned (128 is silence), 16-bit ones signed in the given
// byte order. A trailing partial frame is dropped.
PcmSound DecodePcm(std::span<const uint8_t> data, const SoundFormat& format, ByteOrder order);

// SWF ADPCM: a 2-bit code size (2..5 bits a sample), then packets of 4096 frames, each starting
// with a 16-bit sample and a 6-bit step index per channel. At most `frameLimit` frames: the
// sample count the sound declares, since the padding of the last byte can pass for codes. Data
// cut short gives the frames that are complete.
PcmSound DecodeAdpcm(std::span<const uint8_t> data, const SoundFormat& format, size_t frameLimit);

// Decodes the formats the player decodes itself (uncompressed and ADPCM), at most `frameLimit`
// frames; empty for the others. The machine-order format is little-endian, as the Windows
// machines that make such movies are.
PcmSound DecodeSound(std::span<const uint8_t> data, const SoundFormat& format, size_t frameLimit);

}  // namespace vantrel::sound
