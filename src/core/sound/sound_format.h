#pragma once
#include <cstdint>

namespace vantrel::sound {

// The codes of the SWF sound formats (the top four bits of a sound's format byte).
enum class SoundCodec : uint8_t {
  PcmNative = 0,  // uncompressed in the byte order of the machine that made it
  Adpcm = 1,
  Mp3 = 2,
  PcmLittleEndian = 3,
  Nellymoser16kHz = 4,
  Nellymoser8kHz = 5,
  Nellymoser = 6,
  Speex = 11,
};

enum class ByteOrder { LittleEndian, BigEndian };

struct SoundFormat {
  SoundCodec codec = SoundCodec::PcmLittleEndian;
  int rate = 44100;  // samples a second per channel
  bool sixteenBit = true;
  bool stereo = false;

  int Channels() const { return stereo ? 2 : 1; }
};

// The rates SWF rate codes 0..3 stand for. 5.5 kHz is a quarter of 22.05 kHz, rounded down as the
// Flash Player counts it.
constexpr int kSwfRates[4] = {5512, 11025, 22050, 44100};

// Reads the format byte of DefineSound and SoundStreamHead: codec (4 bits), rate (2), size (1),
// channels (1). Nellymoser's fixed-rate variants carry their own rate.
SoundFormat ReadSoundFormat(uint8_t bits);

}  // namespace vantrel::sound
