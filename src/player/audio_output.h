#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <thread>

#include "core/sound/mixer.h"

namespace vantrel {

// Where the sound output sends mixed frames (16-bit stereo at the mixer's rate). Play takes one
// block and returns once there is room for the next, waiting at most a few blocks' time.
class AudioSink {
 public:
  virtual ~AudioSink() = default;
  virtual void Play(std::span<const int16_t> block) = 0;
};

// The system's default waveOut device; null when the machine has no sound device.
std::unique_ptr<AudioSink> OpenWaveOut();
// For machines without a sound device: blocks are dropped at the pace they would play, so the
// movie's sounds still end (and report it) when they would have.
std::unique_ptr<AudioSink> SilentSink();

// The built-in player's sound output: one thread mixes block after block into the sink until the
// output is destroyed, which joins it. The player's thread only reaches it through the mixer.
class AudioOutput {
 public:
  static constexpr size_t kBlockFrames = 1024;  // about 23 ms

  AudioOutput(std::shared_ptr<sound::Mixer> mixer, std::unique_ptr<AudioSink> sink);
  ~AudioOutput();
  AudioOutput(const AudioOutput&) = delete;
  AudioOutput& operator=(const AudioOutput&) = delete;

 private:
  void Run();

  std::shared_ptr<sound::Mixer> mixer_;
  std::unique_ptr<AudioSink> sink_;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

}  // namespace vantrel
