/*
 * Decodes SWF primitive values from a byte span, keeping a read position and a one-byte bit buffer
 * for bit fields. Byte-level reads such as CString and Bytes drop any partly read bit byte, so the
 * next bit field starts on a whole byte. Running past the data throws SwfError.
 */
#include "core/player/swf_reader.h"

#include <cstring>

namespace vantrel::player {

void SwfReader::Truncated() {
  throw SwfError{"the movie is truncated: data ends inside a record"};
}

uint32_t SwfReader::EncodedU32() {
  uint32_t value = 0;
  // Reads at most five 7-bit groups, low group first; a set high bit means another byte follows.
  // Bytes 0xAC 0x02 give 44 + 2*128 = 300.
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
  uint64_t high = U32();
  uint64_t low = U32();
  // The first word read is the high half.
  uint64_t bits = (high << 32) | low;
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

std::string SwfReader::CString() {
  bitCount_ = 0;
  size_t end = pos_;
  while (end < data_.size() && data_[end] != 0) ++end;
  // The string must end in a zero byte before the data ends; pos_ then moves past that byte.
  if (end >= data_.size()) throw SwfError{"the movie is truncated: a string has no terminator"};
  std::string text(reinterpret_cast<const char*>(data_.data() + pos_), end - pos_);
  pos_ = end + 1;
  return text;
}

std::span<const uint8_t> SwfReader::Bytes(size_t count) {
  Need(count);
  bitCount_ = 0;
  // The span views the movie's own bytes, so no copy is made.
  auto bytes = data_.subspan(pos_, count);
  pos_ += count;
  return bytes;
}

uint32_t SwfReader::UBits(int count) {
  uint32_t value = 0;
  for (int i = 0; i < count; ++i) {
    if (bitCount_ == 0) {
      Need(1);
      bitBuffer_ = data_[pos_++];
      bitCount_ = 8;
    }
    --bitCount_;
    // Bits come most significant first: 3 bits of a byte 0b101xxxxx give 5.
    value = (value << 1) | ((bitBuffer_ >> bitCount_) & 1);
  }
  return value;
}

int32_t SwfReader::SBits(int count) {
  uint32_t value = UBits(count);
  // Sign extension: 3 bits reading 0b101 become -3. A 32-bit field needs none, and a 0-bit field
  // gives 0.
  if (count > 0 && count < 32 && (value & (1u << (count - 1)))) value |= ~0u << count;
  return static_cast<int32_t>(value);
}

}  // namespace vantrel::player
