/*
 * Writes the colour, rectangle and matrix records onto a stream. Rectangle and matrix values are
 * signed bit fields. Each field's width comes from the largest magnitude among the values that
 * share it, and is written as a 5-bit count ahead of them. Both records end with FlushBits, so the
 * next record starts on a byte boundary.
 */
#include "swfsdk/swf_records.h"

namespace vantrel::swf {

void FColor::WriteToStream(FSWFStream& stream) const {
  stream.WriteByte(static_cast<uint32_t>(red));
  stream.WriteByte(static_cast<uint32_t>(green));
  stream.WriteByte(static_cast<uint32_t>(blue));
  // The alpha byte goes out only when alphaPresent is set. A colour made with the defaults, like
  // the background colour, has three bytes.
  if (alphaPresent) stream.WriteByte(static_cast<uint32_t>(alpha));
}

void FRect::WriteToStream(FSWFStream& stream) const {
  // One width serves all four values, so a rect of 0 to 11000 twips writes even its zeros at the
  // width that 11000 needs.
  const int bits = BitsNeeded(MaxMagnitude(xMin, xMax, yMin, yMax), 1);
  stream.WriteBits(static_cast<uint32_t>(bits), 5);
  for (int32_t value : {xMin, xMax, yMin, yMax})
    stream.WriteBits(static_cast<uint32_t>(value), bits);
  stream.FlushBits();
}

// Widths are computed even for parts that are left out. WriteToStream emits each part only behind
// its flag.
FMatrix::FMatrix(bool hasScale, int32_t scaleX, int32_t scaleY, bool hasRotate, int32_t rotateSkew0,
                 int32_t rotateSkew1, int32_t translateX, int32_t translateY)
    : hasScale_(hasScale),
      scaleBits_(BitsNeeded(MaxMagnitude(scaleX, scaleY), 1)),
      scaleX_(scaleX),
      scaleY_(scaleY),
      hasRotate_(hasRotate),
      rotateBits_(BitsNeeded(MaxMagnitude(rotateSkew0, rotateSkew1), 1)),
      rotateSkew0_(rotateSkew0),
      rotateSkew1_(rotateSkew1),
      translateBits_(BitsNeeded(MaxMagnitude(translateX, translateY), 1)),
      translateX_(translateX),
      translateY_(translateY) {}

void FMatrix::WriteToStream(FSWFStream& stream) const {
  stream.WriteBits(hasScale_, 1);
  if (hasScale_) {
    stream.WriteBits(static_cast<uint32_t>(scaleBits_), 5);
    stream.WriteBits(static_cast<uint32_t>(scaleX_), scaleBits_);
    stream.WriteBits(static_cast<uint32_t>(scaleY_), scaleBits_);
  }
  stream.WriteBits(hasRotate_, 1);
  if (hasRotate_) {
    stream.WriteBits(static_cast<uint32_t>(rotateBits_), 5);
    stream.WriteBits(static_cast<uint32_t>(rotateSkew0_), rotateBits_);
    stream.WriteBits(static_cast<uint32_t>(rotateSkew1_), rotateBits_);
  }
  // Translation has no flag and is always written, even when both values are zero.
  stream.WriteBits(static_cast<uint32_t>(translateBits_), 5);
  stream.WriteBits(static_cast<uint32_t>(translateX_), translateBits_);
  stream.WriteBits(static_cast<uint32_t>(translateY_), translateBits_);
  stream.FlushBits();
}

}  // namespace vantrel::swf
