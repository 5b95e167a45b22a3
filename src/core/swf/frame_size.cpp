/*
 * Reads the frame-size rectangle from the first bytes of a movie file. HeaderRectBytes takes the
 * 17 bytes after the 8-byte header, inflating them first when the signature is CWS, and
 * ReadFrameRect decodes those bytes as the bit-packed rectangle.
 */
#include "core/swf/frame_size.h"

#include <algorithm>

#include "core/swf/movie.h"
#include "core/swf/swf_reader.h"

namespace vantrel {
namespace {

constexpr std::size_t kFileHeaderSize = 8;

FrameRectBytes Unpacked(std::span<const std::uint8_t> body) {
  FrameRectBytes out{};
  try {
    // Only 17 output bytes are asked for, so a large compressed body is inflated no further than
    // the rectangle. A shorter result leaves the rest zero.
    const std::vector<std::uint8_t> start = player::InflateMovieBody(body, out.size());
    std::copy(start.begin(), start.end(), out.begin());
  } catch (const player::SwfError&) {
    // Nothing inflates: the rectangle reads as all zero.
  }
  return out;
}

}  // namespace

FrameRectBytes HeaderRectBytes(std::span<const std::uint8_t> fileStart) {
  // A file of 8 bytes or fewer holds no rectangle bytes, so all 17 read as zero.
  if (fileStart.size() <= kFileHeaderSize) return {};
  std::span<const std::uint8_t> body = fileStart.subspan(kFileHeaderSize);
  if (fileStart[0] == 'C' && fileStart[1] == 'W' && fileStart[2] == 'S') return Unpacked(body);
  FrameRectBytes out{};
  std::copy_n(body.begin(), std::min(body.size(), out.size()), out.begin());
  return out;
}

// The 17 bytes hold the largest rectangle there is (5 + 4 × 31 bits), so reading never runs out.
FrameRect ReadFrameRect(const FrameRectBytes& bytes) {
  player::SwfReader reader(bytes);
  const player::Rect rect = player::ReadRect(reader);
  return {static_cast<std::int32_t>(rect.xMin), static_cast<std::int32_t>(rect.xMax),
          static_cast<std::int32_t>(rect.yMin), static_cast<std::int32_t>(rect.yMax)};
}

}  // namespace vantrel
