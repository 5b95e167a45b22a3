#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "core/sound/pcm_sound.h"
#include "core/sound/resampler.h"
#include "core/sound/sound_info.h"
#include "core/sound/sound_transform.h"

namespace vantrel::sound {

// One playing instance of a sound; 0 stands for none.
using VoiceId = uint64_t;

// Mixes the playing sounds into 16-bit stereo at 44.1 kHz. The player's thread starts and stops
// sounds while the output's thread mixes, so every call takes the mixer's lock.
class Mixer {
 public:
  static constexpr int kRate = 44100;

  // Starts a sound by its sound info. `soundKey` tells sounds apart for the info's stop and
  // no-multiple rules. Returns 0 when nothing starts: a stop, a sound already playing under
  // no-multiple, or a sound without samples.
  VoiceId Start(int soundKey, std::shared_ptr<const PcmSound> sound, const SoundInfo& info,
                const SoundTransform& transform = {});
  void Stop(VoiceId voice);
  void StopSound(int soundKey);  // every playing instance of the sound
  void StopAll();
  bool IsPlaying(VoiceId voice);
  void SetTransform(VoiceId voice, const SoundTransform& transform);
  // Output frames played in the current pass; 0 when the voice does not play.
  uint64_t FramesPlayed(VoiceId voice);

  // Mixes the next frames into `out` (left and right interleaved): every voice's samples summed
  // and clamped to 16 bits. Voices that reach their end stop.
  void Mix(std::span<int16_t> out);
  // The voices that ended by themselves since the last call, in the order they ended.
  std::vector<VoiceId> TakeFinished();

 private:
  struct Voice {
    VoiceId id;
    int soundKey;
    std::shared_ptr<const PcmSound> sound;
    Resampler reader;
    int passesLeft;
    std::vector<EnvelopePoint> envelope;
    SoundTransform transform;
    uint64_t framesPlayed = 0;  // since the start, every pass counted
    uint64_t passFrames = 0;    // in this pass
  };

  bool MixFrame(Voice& voice, float& left, float& right);
  Voice* Find(VoiceId id);

  std::mutex mutex_;
  std::vector<Voice> voices_;
  std::vector<VoiceId> finished_;
  VoiceId nextId_ = 1;
};

}  // namespace vantrel::sound
