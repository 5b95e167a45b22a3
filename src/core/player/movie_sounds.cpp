/*
 * Connects the movie's sound definitions to the mixer. Start decodes a sound once into a cached
 * PCM buffer and hands it to the mixer with the volume heard through the starting clip's
 * ancestors. It then records the voice in playing_ with its clip and Sound object. The stop calls,
 * Refresh and TakeCompleted all work from that list, and Trace keeps the recorded objects
 * reachable. Calls that reach the mixer check for one first, so before SetMixer they do nothing
 * and return zero or empty results.
 */
#include "core/player/movie_sounds.h"

#include <algorithm>

#include "core/player/clip.h"
#include "core/player/object.h"

namespace vantrel::player {

MovieSounds::MovieSounds(std::shared_ptr<const Movie> movie) : movie_(std::move(movie)) {}

void MovieSounds::SetMixer(std::shared_ptr<sound::Mixer> mixer) {
  // Voices started on the previous mixer are stopped there before it is replaced, so playing_
  // never holds ids belonging to a mixer no longer held.
  StopAll();
  mixer_ = std::move(mixer);
}

MovieSounds::~MovieSounds() {
  StopAll();
}

// Each id is decoded once and cached, so later starts of the same sound share one buffer. An id
// missing from the movie yields null, which Start turns into voice 0.
std::shared_ptr<const sound::PcmSound> MovieSounds::Decoded(int soundId) {
  auto cached = decoded_.find(soundId);
  if (cached != decoded_.end()) return cached->second;
  auto def = movie_->sounds.find(soundId);
  if (def == movie_->sounds.end()) return nullptr;
  const SoundDef& sound = def->second;
  auto pcm = std::make_shared<const sound::PcmSound>(
      sound::DecodeSound(sound.data, sound.format, sound.sampleCount));
  decoded_[soundId] = pcm;
  return pcm;
}

// The clip and its ancestors are gathered innermost first, up to the first object without
// ClipState. They are then combined outermost first on top of globalTransform, so a parent's
// volume and pan apply before its child's. A null clip hears only the global transform.
sound::SoundTransform MovieSounds::HeardTransform(const Object* clip) const {
  std::vector<const ClipState*> chain;
  for (const Object* at = clip; at && at->clip; at = at->clip->parent)
    chain.push_back(at->clip.get());
  sound::SoundTransform heard = globalTransform;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    heard = sound::Combine(heard, (*it)->soundTransform);
  return heard;
}

sound::VoiceId MovieSounds::Start(int soundId, const sound::SoundInfo& info, Object* clip,
                                  Object* soundObject) {
  if (!mixer_) return 0;
  // A stop entry in the sound info silences every voice of this sound instead of starting one.
  if (info.stop) {
    StopSound(soundId);
    return 0;
  }
  auto pcm = Decoded(soundId);
  if (!pcm) return 0;
  sound::VoiceId voice = mixer_->Start(soundId, pcm, info, HeardTransform(clip));
  // Only a voice the mixer accepted is recorded; 0 means it started nothing.
  if (voice != 0) playing_.push_back({voice, soundId, clip, soundObject});
  return voice;
}

void MovieSounds::Forget(sound::VoiceId voice) {
  std::erase_if(playing_, [voice](const Playing& p) { return p.voice == voice; });
}

void MovieSounds::Stop(sound::VoiceId voice) {
  if (!mixer_) return;
  mixer_->Stop(voice);
  Forget(voice);
}

void MovieSounds::StopSound(int soundId) {
  if (!mixer_) return;
  // The voices are stopped first, and their records are then dropped in a single erase pass.
  for (const Playing& p : playing_)
    if (p.soundId == soundId) mixer_->Stop(p.voice);
  std::erase_if(playing_, [soundId](const Playing& p) { return p.soundId == soundId; });
}

void MovieSounds::StopAll() {
  if (!mixer_) return;
  for (const Playing& p : playing_) mixer_->Stop(p.voice);
  playing_.clear();
}

void MovieSounds::StopClip(Object* clip) {
  // True when the voice's clip is the given clip or lies below it, found by walking parents until
  // an object without ClipState.
  auto inside = [clip](const Playing& p) {
    for (const Object* at = p.clip; at && at->clip; at = at->clip->parent)
      if (at == clip) return true;
    return false;
  };
  // Ids are gathered first because Stop erases from playing_, which would invalidate the iterators
  // of a loop over it.
  std::vector<sound::VoiceId> stopped;
  for (const Playing& p : playing_)
    if (inside(p)) stopped.push_back(p.voice);
  for (sound::VoiceId voice : stopped) Stop(voice);
}

bool MovieSounds::IsPlaying(sound::VoiceId voice) {
  return mixer_ && voice != 0 && mixer_->IsPlaying(voice);
}

double MovieSounds::PositionMilliseconds(sound::VoiceId voice) {
  if (!mixer_) return 0;
  // Frames become milliseconds at the mixer's fixed rate; at a rate of 44100, for example, 22050
  // frames give 500 ms.
  return static_cast<double>(mixer_->FramesPlayed(voice)) * 1000 / sound::Mixer::kRate;
}

void MovieSounds::Refresh() {
  if (!mixer_) return;
  // Recomputes each voice's transform from its clip chain, so a change anywhere up the chain or in
  // globalTransform reaches it.
  for (const Playing& p : playing_) mixer_->SetTransform(p.voice, HeardTransform(p.clip));
}

std::vector<MovieSounds::Playing> MovieSounds::TakeCompleted() {
  std::vector<Playing> completed;
  if (!mixer_) return completed;
  // A finished voice with no record here was already stopped and forgotten, so it is skipped.
  for (sound::VoiceId voice : mixer_->TakeFinished()) {
    auto it = std::find_if(playing_.begin(), playing_.end(),
                           [voice](const Playing& p) { return p.voice == voice; });
    if (it == playing_.end()) continue;
    completed.push_back(*it);
    playing_.erase(it);
  }
  // Sounds stopped by another StartSound's stop rule ended without completing.
  std::erase_if(playing_, [this](const Playing& p) { return !mixer_->IsPlaying(p.voice); });
  return completed;
}

// Clips and Sound objects of voices still playing must stay reachable so their completions can be
// reported to them.
void MovieSounds::Trace(std::vector<GcCell*>& roots) const {
  for (const Playing& p : playing_) {
    if (p.clip) roots.push_back(p.clip);
    if (p.soundObject) roots.push_back(p.soundObject);
  }
}

}  // namespace vantrel::player
