#pragma once
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace vantrel::swf {

// The source names the writer's assertion messages carry.
inline constexpr std::string_view kStreamSource = "swfsdk\\F_SWFStream";
inline constexpr std::string_view kShapesSource = "swfsdk\\F_DTShapes";

// Throws Failure("Assertion failure (<source>, line <line>)") unless the condition holds.
void SwfAssert(bool condition, std::string_view source, int line);

// Bits for a field that holds `magnitude`: `extra` (1 for a sign bit, 0 for counts) plus its
// significant bits, or `extra` alone for 0. Above 32 fails an assertion.
int BitsNeeded(uint32_t magnitude, int extra);
uint32_t MaxMagnitude(int32_t a, int32_t b, int32_t c = 0, int32_t d = 0);

// A growable byte buffer whose capacity grows in steps of 8192 bytes.
class ByteVector {
 public:
  void Append(uint8_t byte);
  const std::vector<uint8_t>& Bytes() const { return bytes_; }
  size_t Length() const { return bytes_.size(); }

 private:
  static constexpr size_t kStep = 8192;
  std::vector<uint8_t> bytes_;
};

// The bit stream tags and records write themselves into, most significant bit first. Large
// data goes in as out-of-line blocks: recorded by position, never copied, written in place when
// the stream is saved.
class FSWFStream {
 public:
  using Sink = void (*)(void* context, std::span<const uint8_t> bytes);

  void WriteBits(uint32_t value, int n);
  void WriteByte(uint32_t b) { WriteBits(b & 0xFF, 8); }
  void WriteWord(uint32_t w);
  void WriteDWord(uint32_t d);
  void FlushBits();
  // The data must outlive the stream's saving.
  void AppendBlock(std::span<const uint8_t> data);
  uint32_t TotalSize() const;
  // Moves the other stream's bytes and blocks onto the end of this one.
  void AppendStream(FSWFStream& other);
  // `body` may be null.
  void WriteTagHeader(int code, uint32_t length, FSWFStream* body);
  // Every byte in order, blocks at their places; the block list is cleared.
  void SaveTo(Sink sink, void* context);

 private:
  struct Block {
    uint32_t position;
    std::span<const uint8_t> data;
  };
  void AppendPendingByte();

  ByteVector buffer_;
  int freeBits_ = 8;
  uint8_t pending_ = 0;
  std::vector<Block> blocks_;
};

}  // namespace vantrel::swf
