#pragma once
#include <cstddef>
#include <cstdint>

#include "core/sound/pcm_sound.h"

namespace vantrel::sound {

struct StereoFrame {
  int left = 0;
  int right = 0;
};

// Reads a sound at another rate, frame by frame, between a first and an end frame of the source:
// linear interpolation between neighbouring source frames. Mono comes out on both channels. The
// sound must outlive the reader.
class Resampler {
 public:
  Resampler(const PcmSound& sound, int outputRate);

  // The part of the source that plays, in source frames; clamped to the sound.
  void SetRange(size_t first, size_t end);
  void Rewind();  // back to the first frame of the range
  bool AtEnd() const { return (position_ >> kFractionBits) >= end_; }
  StereoFrame Next();  // only while !AtEnd()

 private:
  static constexpr int kFractionBits = 32;
  StereoFrame FrameAt(size_t frame) const;

  const PcmSound* sound_;
  uint64_t step_;      // source frames per output frame, 32.32 fixed point
  uint64_t position_;  // in source frames, 32.32 fixed point
  size_t first_ = 0;
  size_t end_;
};

}  // namespace vantrel::sound
