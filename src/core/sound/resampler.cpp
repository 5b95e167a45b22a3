/*
 * Reads a decoded sound at another rate by walking a 32.32 fixed-point position through its frames
 * and blending each pair of neighbouring frames by the position's fractional part. The constructor
 * derives the step from the two rates. SetRange and Rewind place the position. Each Next reads one
 * frame and then moves on by the step.
 */
#include "core/sound/resampler.h"

#include <algorithm>

namespace vantrel::sound {

// Rates below 1 count as 1, so the division never sees zero. Example: a 22050 Hz sound read at
// 44100 Hz gives step (22050 << 32) / 44100 = 2^31, half a source frame per output frame.
Resampler::Resampler(const PcmSound& sound, int outputRate)
    : sound_(&sound),
      step_((static_cast<uint64_t>(std::max(sound.rate, 1)) << kFractionBits) /
            static_cast<uint64_t>(std::max(outputRate, 1))),
      position_(0),
      end_(sound.Frames()) {}

void Resampler::SetRange(size_t first, size_t end) {
  end_ = std::min(end, sound_->Frames());
  first_ = std::min(first, end_);
  Rewind();
}

void Resampler::Rewind() {
  position_ = static_cast<uint64_t>(first_) << kFractionBits;
}

StereoFrame Resampler::FrameAt(size_t frame) const {
  const int16_t* at = sound_->samples.data() + frame * sound_->channels;
  return sound_->channels == 2 ? StereoFrame{at[0], at[1]} : StereoFrame{at[0], at[0]};
}

StereoFrame Resampler::Next() {
  size_t frame = static_cast<size_t>(position_ >> kFractionBits);
  int64_t fraction = static_cast<int64_t>(position_ & 0xFFFFFFFFu);
  StereoFrame a = FrameAt(frame);
  // The last frame of the range has no neighbour inside the range, so it blends with itself.
  StereoFrame b = frame + 1 < end_ ? FrameAt(frame + 1) : a;
  position_ += step_;
  auto mix = [fraction](int x, int y) {
    return x + static_cast<int>(((static_cast<int64_t>(y) - x) * fraction) >> kFractionBits);
  };
  return {mix(a.left, b.left), mix(a.right, b.right)};
}

}  // namespace vantrel::sound
