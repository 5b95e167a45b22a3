/*
 * Implements a most-significant-bit-first writer. WriteBits fills a pending byte and moves each
 * full byte into a ByteVector. Words and double words go out low byte first. Large data is kept as
 * blocks (a buffer position plus a span) and only spliced in by SaveTo. AppendStream copies
 * another stream byte by byte through WriteByte and records that stream's blocks again at their
 * new positions. Failed checks throw Failure through SwfAssert.
 */
#include "swfsdk/swf_stream.h"

#include <bit>
#include <cstdio>
#include <string>

#include "core/failure.h"

namespace vantrel::swf {

void SwfAssert(bool condition, std::string_view source, int line) {
  if (condition) return;
  char text[128];
  std::snprintf(text, sizeof text, "%s (%.*s, line %d)", "Assertion failure",
                static_cast<int>(source.size()), source.data(), line);
  throw Failure(text);
}

// Example: magnitude 5 has a bit width of 3, so with a sign bit (extra 1) the field needs 4 bits.
int BitsNeeded(uint32_t magnitude, int extra) {
  if (magnitude == 0) return extra;
  const int bits = extra + std::bit_width(magnitude);
  SwfAssert(bits <= 32, kStreamSource, 446);
  return bits;
}

uint32_t MaxMagnitude(int32_t a, int32_t b, int32_t c, int32_t d) {
  uint32_t largest = 0;
  for (int32_t value : {a, b, c, d}) {
    const uint32_t magnitude =
        value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
    if (magnitude > largest) largest = magnitude;
  }
  return largest;
}

void ByteVector::Append(uint8_t byte) {
  if (bytes_.size() == bytes_.capacity())
    bytes_.reserve((bytes_.capacity() + kStep) / kStep * kStep);
  bytes_.push_back(byte);
}

void FSWFStream::WriteBits(uint32_t value, int n) {
  const uint64_t mask = (uint64_t{1} << n) - 1;
  const uint32_t negated = 0u - value;
  // Accepts an unsigned value that fits in n bits, or a negative one whose magnitude fits in n
  // bits. For a negative value, its low n two's-complement bits are written. Example: n 4 and
  // value -3 give a negated value of 3, which is at most 15.
  const bool fits = value <= mask || (static_cast<int32_t>(negated) >= 0 && negated <= mask);
  SwfAssert(fits, kStreamSource, 154);
  while (n > 0) {
    // Example: with 3 free bits, n 5 and value 10110b, the top 3 bits (101b) complete the byte. A
    // fresh byte then takes the remaining 10b in its top 2 bits, leaving 6 bits free.
    if (n > freeBits_) {
      n -= freeBits_;
      pending_ |= static_cast<uint8_t>((value >> n) & ((1u << freeBits_) - 1));
      AppendPendingByte();
    } else {
      freeBits_ -= n;
      pending_ |= static_cast<uint8_t>((value & ((uint64_t{1} << n) - 1)) << freeBits_);
      n = 0;
      if (freeBits_ == 0) AppendPendingByte();
    }
  }
}

void FSWFStream::AppendPendingByte() {
  buffer_.Append(pending_);
  pending_ = 0;
  freeBits_ = 8;
}

void FSWFStream::WriteWord(uint32_t w) {
  WriteByte(w & 0xFF);
  WriteByte((w >> 8) & 0xFF);
}

void FSWFStream::WriteDWord(uint32_t d) {
  for (int shift = 0; shift < 32; shift += 8) WriteByte((d >> shift) & 0xFF);
}

void FSWFStream::FlushBits() {
  if (freeBits_ != 8) AppendPendingByte();
}

void FSWFStream::AppendBlock(std::span<const uint8_t> data) {
  // The position is the buffer length at the time of the call, and the data is not copied into the
  // buffer.
  blocks_.push_back({static_cast<uint32_t>(buffer_.Length()), data});
}

uint32_t FSWFStream::TotalSize() const {
  size_t total = buffer_.Length();
  for (const Block& block : blocks_) total += block.data.size();
  return static_cast<uint32_t>(total);
}

void FSWFStream::AppendStream(FSWFStream& other) {
  const std::vector<uint8_t>& bytes = other.buffer_.Bytes();
  size_t nextBlock = 0;
  // The loop runs one step past the last byte so that blocks recorded at the very end are carried
  // over too.
  for (size_t at = 0; at <= bytes.size(); ++at) {
    while (nextBlock < other.blocks_.size() && other.blocks_[nextBlock].position == at) {
      AppendBlock(other.blocks_[nextBlock].data);
      ++nextBlock;
    }
    if (at < bytes.size()) WriteByte(bytes[at]);
  }
  // The blocks now belong to this stream's list and are removed from the other stream's list.
  other.blocks_.clear();
}

void FSWFStream::WriteTagHeader(int code, uint32_t length, FSWFStream* body) {
  // The code takes the upper 10 bits of the 16-bit header and the length the lower 6. A value of
  // 63 marks the long form. Example: code 2 with length 10 gives 138; with length 100 it gives 191
  // followed by a 32-bit length.
  const uint32_t kind = static_cast<uint32_t>(code) * 64;
  if (length > 62) {
    WriteWord(kind + 63);
    WriteDWord(length);
  } else {
    WriteWord(kind + length);
  }
  if (body) AppendStream(*body);
}

void FSWFStream::SaveTo(Sink sink, void* context) {
  const std::vector<uint8_t>& bytes = buffer_.Bytes();
  size_t written = 0;
  for (const Block& block : blocks_) {
    // Blocks must be in non-decreasing position order, because each one splits the bytes left
    // after the one before it.
    SwfAssert(block.position >= written, kStreamSource, 325);
    sink(context, std::span(bytes).subspan(written, block.position - written));
    written = block.position;
    SwfAssert(!block.data.empty(), kStreamSource, 334);
    sink(context, block.data);
  }
  blocks_.clear();
  // Bits still pending are not in the buffer, so FlushBits must come before SaveTo for them to be
  // written.
  sink(context, std::span(bytes).subspan(written));
}

}  // namespace vantrel::swf
