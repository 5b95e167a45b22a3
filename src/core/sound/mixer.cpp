/*
 * Keeps a list of voices, each a sound read through a Resampler at kRate with its own pass count,
 * envelope and channel transform. Start, Stop and the queries change or read that list from the
 * player's side. Mix, on the output side, advances every voice one frame per stereo pair, sums the
 * results as floats and clamps them to 16 bits. It then removes the voices whose passes ran out
 * and queues their ids for TakeFinished. Public methods hold mutex_, while Find and MixFrame rely
 * on the caller already holding it.
 */
#include "core/sound/mixer.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace vantrel::sound {
namespace {

// The envelope's levels at a moment: the last point's before the first and after the last.
void EnvelopeLevels(const std::vector<EnvelopePoint>& envelope, uint64_t frame, float& left,
                    float& right) {
  // Envelope levels are scaled so that 32768 is a gain of 1.0; a level of 16384 halves the sample.
  constexpr float kFull = 32768;
  // `next` is the first point strictly after the frame, so a frame that lands on a point uses that
  // point as `a`. The envelope must not be empty.
  auto next = std::find_if(envelope.begin(), envelope.end(),
                           [frame](const EnvelopePoint& p) { return p.position > frame; });
  if (next == envelope.begin() || next == envelope.end()) {
    const EnvelopePoint& p = next == envelope.end() ? envelope.back() : envelope.front();
    left = p.left / kFull;
    right = p.right / kFull;
    return;
  }
  const EnvelopePoint& a = *(next - 1);
  const EnvelopePoint& b = *next;
  // For example, with a at frame 0 level 0, b at frame 1000 level 32768 and frame 250, share is
  // 0.25 and the gain is 0.25.
  float share =
      static_cast<float>(frame - a.position) / static_cast<float>(b.position - a.position);
  left = (a.left + (b.left - a.left) * share) / kFull;
  right = (a.right + (b.right - a.right) * share) / kFull;
}

// Maps a frame counted at kRate to the sound's own rate: output frame 44100 of a 22050 Hz sound is
// source frame 22050. The product is taken in 64 bits so it cannot overflow 32.
size_t SourceFrame(uint32_t outputFrame, int rate) {
  return static_cast<size_t>(static_cast<uint64_t>(outputFrame) * static_cast<uint64_t>(rate) /
                             Mixer::kRate);
}

}  // namespace

VoiceId Mixer::Start(int soundKey, std::shared_ptr<const PcmSound> sound, const SoundInfo& info,
                     const SoundTransform& transform) {
  std::lock_guard lock(mutex_);
  // A stop info ends every instance of the key and starts nothing.
  if (info.stop) {
    std::erase_if(voices_, [soundKey](const Voice& v) { return v.soundKey == soundKey; });
    return 0;
  }
  if (info.noMultiple && std::any_of(voices_.begin(), voices_.end(), [soundKey](const Voice& v) {
        return v.soundKey == soundKey;
      })) {
    return 0;
  }
  if (!sound || sound->Frames() == 0) return 0;
  Resampler reader(*sound, kRate);
  // In and out points count frames at kRate; they are converted to source frames before the range
  // is set.
  reader.SetRange(info.inPoint ? SourceFrame(*info.inPoint, sound->rate) : 0,
                  info.outPoint ? SourceFrame(*info.outPoint, sound->rate) : sound->Frames());
  if (reader.AtEnd()) return 0;
  // Ids start at 1 and only grow, so 0 can keep meaning "none".
  VoiceId id = nextId_++;
  // A loop count below 1 still plays once.
  voices_.push_back(Voice{id, soundKey, std::move(sound), reader, std::max(info.loops, 1),
                          info.envelope, transform});
  return id;
}

void Mixer::Stop(VoiceId voice) {
  std::lock_guard lock(mutex_);
  std::erase_if(voices_, [voice](const Voice& v) { return v.id == voice; });
}

void Mixer::StopSound(int soundKey) {
  std::lock_guard lock(mutex_);
  std::erase_if(voices_, [soundKey](const Voice& v) { return v.soundKey == soundKey; });
}

void Mixer::StopAll() {
  std::lock_guard lock(mutex_);
  voices_.clear();
}

Mixer::Voice* Mixer::Find(VoiceId id) {
  auto it =
      std::find_if(voices_.begin(), voices_.end(), [id](const Voice& v) { return v.id == id; });
  // The pointer stays valid only while the lock is held and voices_ is not changed.
  return it == voices_.end() ? nullptr : &*it;
}

bool Mixer::IsPlaying(VoiceId voice) {
  std::lock_guard lock(mutex_);
  return Find(voice) != nullptr;
}

void Mixer::SetTransform(VoiceId voice, const SoundTransform& transform) {
  std::lock_guard lock(mutex_);
  if (Voice* found = Find(voice)) found->transform = transform;
}

uint64_t Mixer::FramesPlayed(VoiceId voice) {
  std::lock_guard lock(mutex_);
  Voice* found = Find(voice);
  return found ? found->passFrames : 0;
}

// Adds the voice's next frame; false once it has played its last pass.
bool Mixer::MixFrame(Voice& voice, float& left, float& right) {
  // Loop handling happens at the end of each pass. For two loops, the first end leaves one pass
  // and rewinds, and the second end returns false. framesPlayed is not reset, so the envelope runs
  // across all passes.
  if (voice.reader.AtEnd()) {
    if (--voice.passesLeft <= 0) return false;
    voice.reader.Rewind();
    voice.passFrames = 0;
  }
  StereoFrame frame = voice.reader.Next();
  float l = static_cast<float>(frame.left), r = static_cast<float>(frame.right);
  if (!voice.envelope.empty()) {
    float envelopeLeft, envelopeRight;
    EnvelopeLevels(voice.envelope, voice.framesPlayed, envelopeLeft, envelopeRight);
    l *= envelopeLeft;
    r *= envelopeRight;
  }
  const SoundTransform& t = voice.transform;
  // Each output channel mixes both source channels through the transform's matrix, then scales by
  // volume.
  left += static_cast<float>((l * t.leftToLeft + r * t.rightToLeft) * t.volume);
  right += static_cast<float>((r * t.rightToRight + l * t.leftToRight) * t.volume);
  ++voice.framesPlayed;
  ++voice.passFrames;
  return true;
}

void Mixer::Mix(std::span<int16_t> out) {
  std::lock_guard lock(mutex_);
  // A trailing odd sample in `out` is left untouched.
  for (size_t i = 0; i + 1 < out.size(); i += 2) {
    float left = 0, right = 0;
    for (Voice& voice : voices_) {
      // Voices that finish are only marked here, not removed, so the loop over voices_ is not
      // disturbed mid-buffer.
      if (voice.passesLeft > 0 && !MixFrame(voice, left, right)) voice.passesLeft = 0;
    }
    // Each channel is rounded, then clamped, so a sum of 40000.4 becomes 32767.
    out[i] = static_cast<int16_t>(std::clamp(std::lround(left), -32768L, 32767L));
    out[i + 1] = static_cast<int16_t>(std::clamp(std::lround(right), -32768L, 32767L));
  }
  for (const Voice& voice : voices_) {
    if (voice.passesLeft <= 0) finished_.push_back(voice.id);
  }
  std::erase_if(voices_, [](const Voice& v) { return v.passesLeft <= 0; });
}

std::vector<VoiceId> Mixer::TakeFinished() {
  std::lock_guard lock(mutex_);
  // Hands back the queue and leaves it empty, so each finished id is reported once.
  return std::exchange(finished_, {});
}

}  // namespace vantrel::sound
