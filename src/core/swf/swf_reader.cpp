/*
 * Implements SwfReader's multi-byte, string and bit-field reads, and the MATRIX, RECT and
 * colour-transform records built on them. Every whole-byte read clears the bit buffer, so bits
 * left over in a partly used byte are dropped. The record readers call AlignByte before and after
 * their bit fields, so each record starts and ends on a byte boundary.
 */
#include "core/swf/swf_reader.h"

#include <cstring>

namespace vantrel::player {

void SwfReader::Truncated() {
  throw SwfError{"the movie is truncated: data ends inside a record"};
}

uint32_t SwfReader::EncodedU32() {
  uint32_t value = 0;
  // Each byte gives 7 bits, lowest first, and a clear high bit ends the value. Bytes 0x96 0x01
  // give 0x16 + (1 << 7) = 150. The loop reads at most five bytes.
  for (int shift = 0; shift < 35; shift += 7) {
    uint8_t byte = U8();
    value |= static_cast<uint32_t>(byte & 0x7F) << shift;
    if (!(byte & 0x80)) break;
  }
  return value;
}

float SwfReader::F32() {
  uint32_t bits = U32();
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

double SwfReader::F64() {
  // The high word is read before the low one.
  uint64_t high = U32();
  uint64_t low = U32();
  uint64_t bits = (high << 32) | low;
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

std::string SwfReader::CString() {
  bitCount_ = 0;
  size_t end = pos_;
  while (end < data_.size() && data_[end] != 0) ++end;
  // A string with no zero byte before the data ends is an error and is not returned as partial
  // text.
  if (end >= data_.size()) throw SwfError{"the movie is truncated: a string has no terminator"};
  std::string text(reinterpret_cast<const char*>(data_.data() + pos_), end - pos_);
  // Steps past the terminator as well.
  pos_ = end + 1;
  return text;
}

std::span<const uint8_t> SwfReader::Bytes(size_t count) {
  Need(count);
  bitCount_ = 0;
  auto bytes = data_.subspan(pos_, count);
  pos_ += count;
  return bytes;
}

uint32_t SwfReader::UBits(int count) {
  uint32_t value = 0;
  for (int i = 0; i < count; ++i) {
    // Bits come out most significant first, and one byte is loaded only when the last is used up.
    // Byte 0b10110000 read as UBits(3) gives 0b101, which is 5.
    if (bitCount_ == 0) {
      Need(1);
      bitBuffer_ = data_[pos_++];
      bitCount_ = 8;
    }
    --bitCount_;
    value = (value << 1) | ((bitBuffer_ >> bitCount_) & 1);
  }
  return value;
}

int32_t SwfReader::SBits(int count) {
  uint32_t value = UBits(count);
  // Sign-extends from the field's top bit: 3 bits of 0b101 become -3. A 32-bit field needs no
  // extension, and a 0-bit field reads 0.
  if (count > 0 && count < 32 && (value & (1u << (count - 1)))) value |= ~0u << count;
  return static_cast<int32_t>(value);
}

Matrix ReadMatrix(SwfReader& reader) {
  Matrix matrix;
  reader.AlignByte();
  if (reader.UBits(1)) {
    int bits = static_cast<int>(reader.UBits(5));
    // Scale and rotate values are 16.16 fixed point, while translation stays in whole twips.
    matrix.scaleX = reader.SBits(bits) / 65536.0;
    matrix.scaleY = reader.SBits(bits) / 65536.0;
  }
  if (reader.UBits(1)) {
    int bits = static_cast<int>(reader.UBits(5));
    matrix.rotate0 = reader.SBits(bits) / 65536.0;
    matrix.rotate1 = reader.SBits(bits) / 65536.0;
  }
  int bits = static_cast<int>(reader.UBits(5));
  matrix.translateX = reader.SBits(bits);
  matrix.translateY = reader.SBits(bits);
  reader.AlignByte();
  return matrix;
}

Rect ReadRect(SwfReader& reader) {
  reader.AlignByte();
  // One 5-bit size serves all four coordinates.
  int bits = static_cast<int>(reader.UBits(5));
  Rect rect;
  rect.xMin = reader.SBits(bits);
  rect.xMax = reader.SBits(bits);
  rect.yMin = reader.SBits(bits);
  rect.yMax = reader.SBits(bits);
  rect.valid = true;
  reader.AlignByte();
  return rect;
}

// Multipliers are 8.8 fixed point, additions whole channel values.
ColorTransform ReadColorTransform(SwfReader& reader, bool alpha) {
  ColorTransform transform;
  reader.AlignByte();
  bool hasAdd = reader.UBits(1);
  bool hasMult = reader.UBits(1);
  // One 4-bit size serves every value that follows.
  int bits = static_cast<int>(reader.UBits(4));
  if (hasMult) {
    transform.mulR = reader.SBits(bits) / 256.0;
    transform.mulG = reader.SBits(bits) / 256.0;
    transform.mulB = reader.SBits(bits) / 256.0;
    // Only CXFORMWITHALPHA stores alpha terms; otherwise alpha keeps multiplier 1 and addition 0.
    if (alpha) transform.mulA = reader.SBits(bits) / 256.0;
  }
  if (hasAdd) {
    transform.addR = reader.SBits(bits);
    transform.addG = reader.SBits(bits);
    transform.addB = reader.SBits(bits);
    if (alpha) transform.addA = reader.SBits(bits);
  }
  reader.AlignByte();
  return transform;
}

}  // namespace vantrel::player
