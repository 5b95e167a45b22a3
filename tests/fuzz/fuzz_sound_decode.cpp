#include <cstddef>
#include <cstdint>

#include "core/sound/pcm_sound.h"
#include "core/sound/resampler.h"

// The first byte is a sound's format byte, the rest its data.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  vantrel::sound::SoundFormat format = vantrel::sound::ReadSoundFormat(data[0]);
  vantrel::sound::PcmSound sound =
      vantrel::sound::DecodeSound({data + 1, size - 1}, format, 1 << 20);
  vantrel::sound::Resampler reader(sound, 44100);
  while (!reader.AtEnd()) reader.Next();
  return 0;
}
