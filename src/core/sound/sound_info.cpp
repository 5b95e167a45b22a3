/*
 * Reads a SOUNDINFO record. The low four flag bits say which optional fields follow, in the order
 * in point, out point, loop count and envelope. Bits 0x20 and 0x10 are read as stop and
 * no-multiple.
 */
#include "core/sound/sound_info.h"

#include "core/swf/swf_reader.h"

namespace vantrel::sound {

SoundInfo ReadSoundInfo(player::SwfReader& reader) {
  uint8_t flags = reader.U8();
  SoundInfo info;
  info.stop = (flags & 0x20) != 0;
  info.noMultiple = (flags & 0x10) != 0;
  if (flags & 0x01) info.inPoint = reader.U32();
  if (flags & 0x02) info.outPoint = reader.U32();
  if (flags & 0x04) info.loops = reader.U16();
  if (flags & 0x08) {
    // The point count is a single byte, so an envelope has at most 255 points.
    int count = reader.U8();
    for (int i = 0; i < count; ++i) {
      EnvelopePoint point;
      point.position = reader.U32();
      point.left = reader.U16();
      point.right = reader.U16();
      info.envelope.push_back(point);
    }
  }
  return info;
}

}  // namespace vantrel::sound
