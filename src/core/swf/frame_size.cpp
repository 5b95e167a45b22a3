#include "core/swf/frame_size.h"

#include <zlib.h>

#include <algorithm>

namespace vantrel {
namespace {

constexpr std::size_t kFileHeaderSize = 8;

FrameRectBytes Unpacked(std::span<const std::uint8_t> body) {
  FrameRectBytes out{};
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK) return out;
  stream.next_in = const_cast<Bytef*>(body.data());
  stream.avail_in = static_cast<uInt>(body.size());
  stream.next_out = out.data();
  stream.avail_out = static_cast<uInt>(out.size());
  inflate(&stream, Z_SYNC_FLUSH);
  inflateEnd(&stream);
  return out;
}

// Reads n bits, most significant first; n is at most 31.
class BitReader {
 public:
  explicit BitReader(const FrameRectBytes& bytes) : bytes_(bytes) {}

  std::uint32_t Unsigned(int n) {
    std::uint32_t value = 0;
    for (int i = 0; i < n; ++i, ++bit_) {
      std::size_t byte = bit_ / 8;
      int bit = byte < bytes_.size() ? (bytes_[byte] >> (7 - bit_ % 8)) & 1 : 0;
      value = (value << 1) | static_cast<std::uint32_t>(bit);
    }
    return value;
  }

  std::int32_t Signed(int n) {
    if (n == 0) return 0;
    std::uint32_t value = Unsigned(n);
    if (value & (1u << (n - 1))) value |= ~((1u << n) - 1);
    return static_cast<std::int32_t>(value);
  }

 private:
  const FrameRectBytes& bytes_;
  std::size_t bit_ = 0;
};

}  // namespace

FrameRectBytes HeaderRectBytes(std::span<const std::uint8_t> fileStart) {
  if (fileStart.size() <= kFileHeaderSize) return {};
  std::span<const std::uint8_t> body = fileStart.subspan(kFileHeaderSize);
  if (fileStart[0] == 'C' && fileStart[1] == 'W' && fileStart[2] == 'S') return Unpacked(body);
  FrameRectBytes out{};
  std::copy_n(body.begin(), std::min(body.size(), out.size()), out.begin());
  return out;
}

FrameRect ReadFrameRect(const FrameRectBytes& bytes) {
  BitReader reader(bytes);
  int n = static_cast<int>(reader.Unsigned(5));
  FrameRect rect;
  rect.xMin = reader.Signed(n);
  rect.xMax = reader.Signed(n);
  rect.yMin = reader.Signed(n);
  rect.yMax = reader.Signed(n);
  return rect;
}

}  // namespace vantrel
