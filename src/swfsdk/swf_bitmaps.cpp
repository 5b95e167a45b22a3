/*
 * Serializes a stored JPEG file as a DefineBitsJPEG2 tag: the character id, a marker pair standing
 * for the empty tables, the file's bytes unchanged, and a closing end marker.
 */
#include "swfsdk/swf_bitmaps.h"

namespace vantrel::swf {
namespace {

constexpr int kTagDefineBitsJpeg2 = 21;

void WriteMarker(FSWFStream& stream, uint8_t marker) {
  stream.WriteByte(0xFF);
  stream.WriteByte(marker);
}

}  // namespace

void FDTDefineBitsJPEG2::WriteToStream(FSWFStream& stream) {
  constexpr uint8_t kStartOfImage = 0xD8, kEndOfImage = 0xD9;
  FSWFStream body;
  body.WriteWord(CharacterId());
  // These two markers form the empty table block in front of the image data. The file itself
  // follows them unchanged.
  WriteMarker(body, kEndOfImage);
  WriteMarker(body, kStartOfImage);
  body.AppendBlock({reinterpret_cast<const uint8_t*>(data_.data()), data_.size()});
  WriteMarker(body, kEndOfImage);
  stream.WriteTagHeader(kTagDefineBitsJpeg2, body.TotalSize(), &body);
}

}  // namespace vantrel::swf
