#pragma once
#include <cstdint>
#include <span>
#include <string>

#include "core/swf/movie.h"

namespace vantrel::player {

// Bounds-checked little-endian reader over SWF bytes; running past the end throws SwfError.
class SwfReader {
 public:
  explicit SwfReader(std::span<const uint8_t> data) : data_(data) {}

  uint8_t U8() {
    Need(1);
    bitCount_ = 0;
    return data_[pos_++];
  }
  uint16_t U16() {
    Need(2);
    bitCount_ = 0;
    uint16_t value = static_cast<uint16_t>(data_[pos_] | (data_[pos_ + 1] << 8));
    pos_ += 2;
    return value;
  }
  uint32_t U32() {
    uint32_t low = U16();
    uint32_t high = U16();
    return low | (high << 16);
  }
  uint32_t EncodedU32();  // 7 bits a byte, low first, at most five bytes
  int16_t S16() { return static_cast<int16_t>(U16()); }
  float F32();
  double F64();  // the action format stores the high word first
  std::string CString();
  std::span<const uint8_t> Bytes(size_t count);
  void Skip(size_t count) { Bytes(count); }

  uint32_t UBits(int count);
  int32_t SBits(int count);
  void AlignByte() { bitCount_ = 0; }

  size_t Pos() const { return pos_; }
  size_t Remaining() const { return data_.size() - pos_; }
  bool AtEnd() const { return pos_ >= data_.size(); }
  // Throws the SwfError of data that ends inside a record.
  [[noreturn]] static void Truncated();

 private:
  void Need(size_t count) const {
    if (count > Remaining()) Truncated();
  }

  std::span<const uint8_t> data_;
  size_t pos_ = 0;
  uint8_t bitBuffer_ = 0;
  int bitCount_ = 0;
};

// The SWF records shared by tags: MATRIX, RECT, CXFORM (alpha false) and CXFORMWITHALPHA.
Matrix ReadMatrix(SwfReader& reader);
Rect ReadRect(SwfReader& reader);
ColorTransform ReadColorTransform(SwfReader& reader, bool alpha);

}  // namespace vantrel::player
