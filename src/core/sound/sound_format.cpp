/*
 * Splits a SWF sound format byte into codec, rate code, sample size and channel count, then
 * replaces the rate for the two fixed-rate Nellymoser codecs.
 */
#include "core/sound/sound_format.h"

namespace vantrel::sound {

SoundFormat ReadSoundFormat(uint8_t bits) {
  SoundFormat format;
  format.codec = static_cast<SoundCodec>(bits >> 4);
  format.rate = kSwfRates[(bits >> 2) & 3];
  format.sixteenBit = (bits & 2) != 0;
  format.stereo = (bits & 1) != 0;
  if (format.codec == SoundCodec::Nellymoser16kHz) format.rate = 16000;
  if (format.codec == SoundCodec::Nellymoser8kHz) format.rate = 8000;
  return format;
}

}  // namespace vantrel::sound
