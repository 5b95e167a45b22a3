/*
 * Serializes the movie's tags and writes the SWF file. Each tag builds its body in a separate
 * FSWFStream and hands it to WriteTagHeader together with its size. FObjCollection keeps the tags
 * in the order they are added and counts the ShowFrame tags as they arrive. On save it serializes
 * all tags into one stream first, so the header can state the file length and frame count before
 * the tags reach the sink.
 */
#include "swfsdk/swf_objects.h"

#include <algorithm>

namespace vantrel::swf {
namespace {

constexpr int kTagEnd = 0;
constexpr int kTagShowFrame = 1;
constexpr int kTagSetBackgroundColor = 9;
constexpr int kTagPlaceObject2 = 26;
constexpr int kSwfVersion = 4;
// Frame sizes up to 32767 twips take 16 bits each, as SWF readers expect; larger ones get the
// bits they need, so that no reader takes them for negative.
constexpr int kFrameRectBits = 16;

void WriteTag(FSWFStream& stream, int code, FSWFStream& body) {
  stream.WriteTagHeader(code, body.TotalSize(), &body);
}

}  // namespace

void FCTSetBackgroundColor::WriteToStream(FSWFStream& stream) {
  FSWFStream body;
  colour_.WriteToStream(body);
  WriteTag(stream, kTagSetBackgroundColor, body);
}

void FCTShowFrame::WriteToStream(FSWFStream& stream) {
  stream.WriteTagHeader(kTagShowFrame, 0, nullptr);
}

FCTPlaceObject2::FCTPlaceObject2(uint16_t depth, uint16_t characterId,
                                 std::optional<FMatrix> matrix)
    : depth_(depth), characterId_(characterId), matrix_(std::move(matrix)) {}

void FCTPlaceObject2::WriteToStream(FSWFStream& stream) {
  // A zero id clears the has-character flag and sets the move flag, so the tag changes whatever
  // already sits at the depth.
  const bool hasCharacter = characterId_ != 0;
  FSWFStream body;
  // The eight one-bit flags below fill exactly one byte ahead of the depth.
  body.WriteBits(0, 1);  // no clip actions
  body.WriteBits(clipDepth_.has_value(), 1);
  body.WriteBits(name_.has_value(), 1);
  body.WriteBits(ratio_.has_value(), 1);
  body.WriteBits(0, 1);  // no colour transform
  body.WriteBits(matrix_.has_value(), 1);
  body.WriteBits(hasCharacter, 1);
  body.WriteBits(!hasCharacter, 1);  // move
  body.WriteWord(depth_);
  if (hasCharacter) body.WriteWord(characterId_);
  if (matrix_) matrix_->WriteToStream(body);
  if (ratio_) body.WriteWord(*ratio_);
  if (clipDepth_) body.WriteWord(*clipDepth_);
  if (name_) {
    // The name is written as its bytes followed by a terminating zero.
    for (char c : *name_) body.WriteByte(static_cast<uint8_t>(c));
    body.WriteByte(0);
  }
  WriteTag(stream, kTagPlaceObject2, body);
}

void FObjCollection::AddObject(std::unique_ptr<FObj> object) {
  if (object->IsShowFrame()) ++frameCount_;
  objects_.push_back(std::move(object));
}

void FObjCollection::SaveMovie(FSWFStream::Sink sink, void* context, uint32_t frameWidth,
                               uint32_t frameHeight, uint8_t frameRate) {
  FSWFStream tags;
  for (const auto& object : objects_) object->WriteToStream(tags);
  // The End tag closes the tag stream after every added object.
  tags.WriteTagHeader(kTagEnd, 0, nullptr);

  const int rectBits = std::max(kFrameRectBits, BitsNeeded(std::max(frameWidth, frameHeight), 1));
  FSWFStream header;
  for (char c : {'F', 'W', 'S'}) header.WriteByte(static_cast<uint8_t>(c));
  header.WriteByte(kSwfVersion);
  // The rectangle is a 5-bit count plus four values, rounded up to whole bytes. With 16 bits that
  // is (5 + 64 + 7) / 8 = 9.
  const uint32_t rectBytes = (5 + 4 * static_cast<uint32_t>(rectBits) + 7) / 8;
  // The length covers the whole file: signature and version (4), this length (4), the rectangle,
  // rate and frame count (4), then the tags including End.
  header.WriteDWord(4 + 4 + rectBytes + 4 + tags.TotalSize());
  header.WriteBits(static_cast<uint32_t>(rectBits), 5);
  for (uint32_t value : {0u, frameWidth, 0u, frameHeight}) header.WriteBits(value, rectBits);
  header.FlushBits();
  header.WriteByte(0);  // frame rate in 8.8 fixed point: the fraction first
  header.WriteByte(frameRate);
  header.WriteWord(frameCount_);

  // The header goes first and the tags second, so the sink receives the file in order.
  header.SaveTo(sink, context);
  tags.SaveTo(sink, context);
}

}  // namespace vantrel::swf
