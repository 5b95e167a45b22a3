#pragma once
#include <cstdint>
#include <optional>
#include <vector>

namespace vantrel::player {
class SwfReader;
}

namespace vantrel::sound {

// A point of a sound's volume envelope: from `position` (in output frames at 44.1 kHz after the
// sound starts) the channels play at these levels, 32768 being full volume; between points the
// levels move in a straight line.
struct EnvelopePoint {
  uint32_t position = 0;
  uint16_t left = 32768;
  uint16_t right = 32768;
};

// How StartSound starts a sound (the SOUNDINFO record), and how the Sound object's start does.
struct SoundInfo {
  bool stop = false;        // stop the sound's playing instances instead of starting one
  bool noMultiple = false;  // do not start when an instance already plays
  // Where each pass starts and ends, in frames at 44.1 kHz whatever the sound's own rate.
  std::optional<uint32_t> inPoint;
  std::optional<uint32_t> outPoint;
  int loops = 1;  // passes through the sound; 0 plays it once too
  std::vector<EnvelopePoint> envelope;
};

// Reads a SOUNDINFO record; throws SwfError when it is cut short.
SoundInfo ReadSoundInfo(player::SwfReader& reader);

}  // namespace vantrel::sound
