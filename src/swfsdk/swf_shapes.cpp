/*
 * Serializes DefineShape tags: the fill and line style arrays, then the shape records that draw
 * edges with those styles. FDTDefineShape collects fill styles until CloseStyles moves them into
 * an FShapeWStyle. That object fixes the bit widths of style indices from the style counts and
 * hands them to every record added afterwards. SwfAssert checks that AddFillStyle comes before
 * CloseStyles and AddShapeRecord after it. The tag body is the character id, the bounds, then the
 * styled shape.
 */
#include "swfsdk/swf_shapes.h"

namespace vantrel::swf {
namespace {

constexpr int kTagDefineShape = 2;
constexpr uint8_t kTiledBitmapFill = 0x40;
constexpr uint8_t kClippedBitmapFill = 0x41;

void WriteStyleCount(FSWFStream& stream, size_t count) {
  // Counts below 255 take one byte. 255 and above take a 255 escape byte followed by the count as
  // a word.
  if (count < 255) {
    stream.WriteByte(static_cast<uint32_t>(count));
  } else {
    stream.WriteByte(255);
    stream.WriteWord(static_cast<uint32_t>(count));
  }
}

}  // namespace

void FFillStyleBitmap::WriteToStream(FSWFStream& stream) const {
  stream.WriteByte(tiled_ ? kTiledBitmapFill : kClippedBitmapFill);
  stream.WriteWord(bitmapId_);
  matrix_.WriteToStream(stream);
}

void FFillStyleArray::AddFillStyle(std::unique_ptr<FAFillStyle> style) {
  SwfAssert(style != nullptr, kShapesSource, 1223);
  styles_.push_back(std::move(style));
}

void FFillStyleArray::WriteToStream(FSWFStream& stream) const {
  WriteStyleCount(stream, styles_.size());
  for (const auto& style : styles_) style->WriteToStream(stream);
}

void FLineStyleArray::WriteToStream(FSWFStream& stream) const {
  // Only the count is written. No line style entries follow it.
  WriteStyleCount(stream, Count());
}

FShapeRecChange::FShapeRecChange(bool moveTo, int32_t deltaX, int32_t deltaY, Styles styles)
    : moveTo_(moveTo),
      moveBits_(BitsNeeded(MaxMagnitude(deltaX, deltaY), 1)),
      deltaX_(deltaX),
      deltaY_(deltaY),
      styles_(styles) {}

// The flags go out as line, fill 1, fill 0, then move, while the values after them go out as move,
// fill 0, fill 1, line.
void FShapeRecChange::WriteToStream(FSWFStream& stream) const {
  stream.WriteBits(0, 1);  // a change record
  stream.WriteBits(0, 1);  // no new styles
  stream.WriteBits(styles_.lineStyle.has_value(), 1);
  stream.WriteBits(styles_.fillStyle1.has_value(), 1);
  stream.WriteBits(styles_.fillStyle0.has_value(), 1);
  stream.WriteBits(moveTo_, 1);
  if (moveTo_) {
    stream.WriteBits(static_cast<uint32_t>(moveBits_), 5);
    stream.WriteBits(static_cast<uint32_t>(deltaX_), moveBits_);
    stream.WriteBits(static_cast<uint32_t>(deltaY_), moveBits_);
  }
  // Style indices use the widths the shape passed in through SetFillBits and SetLineBits.
  if (styles_.fillStyle0) stream.WriteBits(*styles_.fillStyle0, fillBits_);
  if (styles_.fillStyle1) stream.WriteBits(*styles_.fillStyle1, fillBits_);
  if (styles_.lineStyle) stream.WriteBits(*styles_.lineStyle, lineBits_);
}

// A line is general when both deltas are nonzero. Otherwise it is vertical when dx is 0, so a
// zero-length line counts as vertical.
FShapeRecEdgeStraight::FShapeRecEdgeStraight(int32_t dx, int32_t dy)
    : generalLine_(dx != 0 && dy != 0),
      verticalLine_(!generalLine_ && dx == 0),
      bits_(BitsNeeded(MaxMagnitude(dx, dy), 1)),
      dx_(dx),
      dy_(dy) {}

void FShapeRecEdgeStraight::WriteToStream(FSWFStream& stream) const {
  stream.WriteBits(1, 1);  // an edge
  stream.WriteBits(1, 1);  // straight
  // The 4-bit field holds the width less 2, and the reader adds the 2 back.
  stream.WriteBits(static_cast<uint32_t>(bits_ - 2), 4);
  stream.WriteBits(generalLine_, 1);
  if (generalLine_) {
    stream.WriteBits(static_cast<uint32_t>(dx_), bits_);
    stream.WriteBits(static_cast<uint32_t>(dy_), bits_);
    return;
  }
  stream.WriteBits(verticalLine_, 1);
  // Horizontal and vertical lines write one delta only, at the width computed from both deltas.
  stream.WriteBits(static_cast<uint32_t>(verticalLine_ ? dy_ : dx_), bits_);
}

void FShapeRecEnd::WriteToStream(FSWFStream& stream) const {
  // Six zero bits make a non-edge record with no flags set, which ends the shape. The flush then
  // pads the last byte.
  stream.WriteBits(0, 6);
  stream.FlushBits();
}

FShapeWStyle::FShapeWStyle(FFillStyleArray fills, FLineStyleArray lines)
    : fills_(std::move(fills)),
      lines_(lines),
      fillBits_(BitsNeeded(static_cast<uint32_t>(fills_.Count()), 0)),
      lineBits_(BitsNeeded(static_cast<uint32_t>(lines_.Count()), 0)) {}

void FShapeWStyle::AddShapeRecord(std::unique_ptr<FShapeRec> record) {
  // Widths are set on each record as it is added, so every record uses the shape's widths.
  record->SetFillBits(fillBits_);
  record->SetLineBits(lineBits_);
  records_.push_back(std::move(record));
}

void FShapeWStyle::WriteToStream(FSWFStream& stream) const {
  fills_.WriteToStream(stream);
  lines_.WriteToStream(stream);
  // The two 4-bit widths sit after the style arrays and before the first record, whose index
  // fields are written at these widths.
  stream.WriteBits(static_cast<uint32_t>(fillBits_), 4);
  stream.WriteBits(static_cast<uint32_t>(lineBits_), 4);
  for (const auto& record : records_) record->WriteToStream(stream);
  stream.FlushBits();
}

void FDTDefineShape::AddFillStyle(std::unique_ptr<FAFillStyle> style) {
  SwfAssert(shape_ == nullptr, kShapesSource, 985);
  fills_.AddFillStyle(std::move(style));
}

void FDTDefineShape::CloseStyles() {
  // fills_ is moved from here, so the assert in AddFillStyle keeps later styles from going into
  // the emptied array.
  shape_ = std::make_unique<FShapeWStyle>(std::move(fills_), lines_);
}

void FDTDefineShape::AddShapeRecord(std::unique_ptr<FShapeRec> record) {
  SwfAssert(shape_ != nullptr, kShapesSource, 969);
  shape_->AddShapeRecord(std::move(record));
}

void FDTDefineShape::WriteToStream(FSWFStream& stream) {
  FSWFStream body;
  body.WriteWord(CharacterId());
  bounds_.WriteToStream(body);
  // A shape whose styles were never closed writes only its id and bounds.
  if (shape_) shape_->WriteToStream(body);
  stream.WriteTagHeader(kTagDefineShape, body.TotalSize(), &body);
}

}  // namespace vantrel::swf
