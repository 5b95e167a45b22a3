#pragma once
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "core/sound/mixer.h"
#include "core/swf/movie.h"

namespace vantrel::player {

class GcCell;
class Object;

// The movie's sounds on their way to the mixer: decoded when first played, started by frames
// and Sound objects, and remembered with who started them so that volume changes and
// completions reach them. Without a mixer the movie plays silently.
class MovieSounds {
 public:
  struct Playing {
    sound::VoiceId voice = 0;
    int soundId = 0;
    Object* clip = nullptr;         // whose volume it follows; null: only the global one
    Object* soundObject = nullptr;  // the Sound object that started it, if one did
  };

  explicit MovieSounds(std::shared_ptr<const Movie> movie);
  ~MovieSounds();  // the movie's sounds stop with it
  MovieSounds(const MovieSounds&) = delete;
  MovieSounds& operator=(const MovieSounds&) = delete;

  void SetMixer(std::shared_ptr<sound::Mixer> mixer);

  // 0 when nothing starts: no mixer, no such sound, a format not decoded, or the sound info's
  // stop and no-multiple rules.
  sound::VoiceId Start(int soundId, const sound::SoundInfo& info, Object* clip,
                       Object* soundObject);
  void Stop(sound::VoiceId voice);
  void StopSound(int soundId);
  void StopAll();
  // Stops what the clip and the clips inside it started.
  void StopClip(Object* clip);
  bool IsPlaying(sound::VoiceId voice);
  double PositionMilliseconds(sound::VoiceId voice);  // in the current pass

  // The global volume and pan, under every clip's.
  sound::SoundTransform globalTransform;
  // Gives every playing sound its clip's transform again, after a volume or pan changed.
  void Refresh();
  // Sounds that played to their end since the last call, forgotten here.
  std::vector<Playing> TakeCompleted();
  void Trace(std::vector<GcCell*>& roots) const;

 private:
  std::shared_ptr<const sound::PcmSound> Decoded(int soundId);
  sound::SoundTransform HeardTransform(const Object* clip) const;
  void Forget(sound::VoiceId voice);

  std::shared_ptr<const Movie> movie_;
  std::shared_ptr<sound::Mixer> mixer_;
  std::unordered_map<int, std::shared_ptr<const sound::PcmSound>> decoded_;
  std::vector<Playing> playing_;
};

}  // namespace vantrel::player
