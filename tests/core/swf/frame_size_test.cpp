/*
 * Checks that the frame rectangle of a SWF header is read back in whole pixels, from both plain
 * and zlib-packed movies. Rect and Movie build each test file from scratch: Rect packs the
 * rectangle bits, and Movie wraps them in a header and optionally compresses the body.
 * HeaderRectBytes takes the rectangle bytes from a file, ReadFrameRect decodes them, and
 * SwfFrameWidth and SwfFrameHeight turn the edges into pixels. The last tests cover files that are
 * too short or fail to unpack.
 */
#include "core/swf/frame_size.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace vantrel {
namespace {

// Test-side writer of the rectangle: n, then four signed n-bit fields, padded to whole bytes.
std::vector<std::uint8_t> Rect(int n, std::int32_t xMin, std::int32_t xMax, std::int32_t yMin,
                               std::int32_t yMax) {
  // One int per bit, most significant first. For n = 15 this holds 5 + 4 * 15 = 65 bits, which pad
  // to 9 bytes.
  std::vector<int> bits;
  auto put = [&](std::uint32_t value, int count) {
    // Taking the low `count` bits of the unsigned cast writes negative edges as two's-complement
    // n-bit fields.
    for (int i = count - 1; i >= 0; --i) bits.push_back((value >> i) & 1);
  };
  put(static_cast<std::uint32_t>(n), 5);
  for (std::int32_t v : {xMin, xMax, yMin, yMax}) put(static_cast<std::uint32_t>(v), n);
  // Rounds up to whole bytes and leaves the pad bits zero; n = 0 gives 5 bits and so 1 byte.
  std::vector<std::uint8_t> out((bits.size() + 7) / 8, 0);
  // Bit i goes to byte i / 8, counted from the top bit down, so the stream reads in the same order
  // it was put.
  for (std::size_t i = 0; i < bits.size(); ++i) out[i / 8] |= bits[i] << (7 - i % 8);
  return out;
}

// Builds a whole movie file with the signature letter, version 8, and a little-endian length of 8
// + body size. The length is that of the unpacked body even when the body is compressed.
std::vector<std::uint8_t> Movie(bool compressed, const std::vector<std::uint8_t>& rect) {
  std::vector<std::uint8_t> body = rect;
  body.insert(body.end(), {0x00, 0x0C, 0x01, 0x00, 0x40, 0x00, 0x00, 0x00});  // rate, count, End
  std::vector<std::uint8_t> file = {compressed ? std::uint8_t{'C'} : std::uint8_t{'F'}, 'W', 'S',
                                    8};
  // The 8 counts the signature, version and length bytes that come before the body.
  std::uint32_t length = static_cast<std::uint32_t>(8 + body.size());
  for (int i = 0; i < 4; ++i) file.push_back(static_cast<std::uint8_t>(length >> (8 * i)));
  if (!compressed) {
    file.insert(file.end(), body.begin(), body.end());
    return file;
  }
  // compressBound is zlib's worst-case output size; compress lowers packedSize to the bytes it
  // actually wrote, and only those are appended.
  uLongf packedSize = compressBound(static_cast<uLong>(body.size()));
  std::vector<std::uint8_t> packed(packedSize);
  compress(packed.data(), &packedSize, body.data(), static_cast<uLong>(body.size()));
  file.insert(file.end(), packed.begin(), packed.begin() + packedSize);
  return file;
}

// One movie to build and read back. The fields give the field width, the maximum edges, and the
// expected pixel size; the minimum edges are always 0 here.
struct SizeCase {
  const char* name;
  bool compressed;
  int bits;
  std::int32_t xMax, yMax;
  std::int32_t width, height;
};

class FrameSizeTest : public testing::TestWithParam<SizeCase> {};

// The expected sizes are the edges divided by 20 and truncated. For example, 13720 / 20 = 686 and
// 11019 / 20 = 550.95, which becomes 550.
TEST_P(FrameSizeTest, GivesNativeSizeInWholePixels) {
  const SizeCase& c = GetParam();
  std::vector<std::uint8_t> file = Movie(c.compressed, Rect(c.bits, 0, c.xMax, 0, c.yMax));
  FrameRect rect = ReadFrameRect(HeaderRectBytes(file));
  EXPECT_EQ(rect.xMax, c.xMax) << c.name;
  EXPECT_EQ(rect.yMax, c.yMax) << c.name;
  EXPECT_EQ(SwfFrameWidth(rect), c.width) << c.name;
  EXPECT_EQ(SwfFrameHeight(rect), c.height) << c.name;
}

// The tests are named by index because the case names contain spaces, which gtest does not allow
// in parameter names. The negative case gives -39 / 20 = -1.95, truncated toward zero to -1.
INSTANTIATE_TEST_SUITE_P(
    Movies, FrameSizeTest,
    testing::Values(SizeCase{"plain", false, 15, 13720, 6940, 686, 347},
                    SizeCase{"compressed", true, 15, 13720, 6940, 686, 347},
                    SizeCase{"partial pixel truncates", false, 16, 11019, 8019, 550, 400},
                    SizeCase{"widest field count", false, 31, 20 * 4000, 20 * 3000, 4000, 3000},
                    SizeCase{"negative edge truncates toward zero", false, 12, -39, -21, -1, -1},
                    SizeCase{"empty rectangle", true, 0, 0, 0, 0, 0}),
    [](const testing::TestParamInfo<SizeCase>& info) { return std::to_string(info.index); });

// A negative xMin and a nonzero yMin must come back as they were written, not only the maximum
// edges.
TEST(FrameSizeTest, ReadsMinimumEdgesToo) {
  FrameRect rect = ReadFrameRect(HeaderRectBytes(Movie(false, Rect(14, -200, 4000, 20, 6000))));
  EXPECT_EQ(rect.xMin, -200);
  EXPECT_EQ(rect.yMin, 20);
  EXPECT_EQ(rect.xMax, 4000);
  EXPECT_EQ(rect.yMax, 6000);
}

// Eight header bytes and one rectangle byte: the rest of the fixed-size array is filled with
// zeros. A file shorter than its header gives an all-zero array.
TEST(FrameSizeTest, ShortFileGivesZeroBytesBeyondItsEnd) {
  std::vector<std::uint8_t> file = {'F', 'W', 'S', 8, 0, 0, 0, 0, 0x78};
  FrameRectBytes bytes = HeaderRectBytes(file);
  EXPECT_EQ(bytes[0], 0x78);
  for (std::size_t i = 1; i < bytes.size(); ++i) EXPECT_EQ(bytes[i], 0) << i;
  EXPECT_EQ(HeaderRectBytes(std::vector<std::uint8_t>{'F', 'W'}), FrameRectBytes{});
}

// Four bytes that do not inflate as zlib leave nothing unpacked, so every byte is zero.
TEST(FrameSizeTest, BrokenCompressedBodyGivesWhatCouldBeUnpacked) {
  std::vector<std::uint8_t> file = {'C', 'W', 'S', 8, 0, 0, 0, 0, 1, 2, 3, 4};
  EXPECT_EQ(HeaderRectBytes(file), FrameRectBytes{});
}

}  // namespace
}  // namespace vantrel
