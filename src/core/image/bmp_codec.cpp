/*
 * Reads BMP files into 32-bit ARGB rasters and writes rasters back as uncompressed BMP. ReadBmp
 * goes through ReadLayout, which checks the headers and sizes into a Layout; ReadPalette; and then
 * PixelAt for every pixel, row by row. ByteReader checks every read against the file's length, so
 * a short or broken file ends in the single Failure from NotValid rather than a read past the end.
 * WriteBmp always writes a 40-byte info header with 24- or 32-bit bottom-up rows.
 */
#include "core/image/bmp_codec.h"

#include <array>
#include <bit>

#include "core/failure.h"

namespace vantrel::image {
namespace {

constexpr size_t kFileHeaderSize = 14;
constexpr uint32_t kCoreHeaderSize = 12;
constexpr uint32_t kInfoHeaderSize = 40;
constexpr uint32_t kCompressionNone = 0;
constexpr uint32_t kCompressionBitFields = 3;

[[noreturn]] void NotValid() {
  throw Failure("Bitmap image is not valid");
}

class ByteReader {
 public:
  explicit ByteReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

  uint32_t U16(size_t at) const {
    Need(at, 2);
    // Values are little-endian: bytes 34 12 read as 0x1234.
    return bytes_[at] | bytes_[at + 1] << 8;
  }
  uint32_t U32(size_t at) const {
    Need(at, 4);
    return static_cast<uint32_t>(bytes_[at]) | bytes_[at + 1] << 8 | bytes_[at + 2] << 16 |
           static_cast<uint32_t>(bytes_[at + 3]) << 24;
  }
  uint8_t U8(size_t at) const {
    Need(at, 1);
    return bytes_[at];
  }
  void Need(uint64_t at, uint64_t count) const {
    // Every read that would reach past the last byte throws, so callers need no bounds checks of
    // their own.
    if (at + count > bytes_.size()) NotValid();
  }

 private:
  std::span<const uint8_t> bytes_;
};

// One colour channel of a bit-field pixel, scaled to 8 bits.
struct Channel {
  uint32_t mask = 0;

  uint32_t Of(uint32_t pixel) const {
    if (mask == 0) return 0;
    const int shift = std::countr_zero(mask);
    const int width = std::popcount(mask >> shift);
    const uint32_t value = (pixel & mask) >> shift;
    const uint32_t top = (width >= 32) ? 0xFFFFFFFFu : ((1u << width) - 1);
    // For mask 0x7C00 the shift is 10, the width 5 and the top 31. A field value of 31 scales to
    // 255, and 16 scales to (4080 + 15) / 31 = 132.
    return static_cast<uint32_t>((static_cast<uint64_t>(value) * 255 + top / 2) / top);
  }
  bool Contiguous() const {
    if (mask == 0) return true;
    const uint32_t shifted = mask >> std::countr_zero(mask);
    // The mask is shifted down and must be a single run of ones: 0x0F0 passes, while 0x5 becomes
    // 0x5 & 0x6 = 4 and fails.
    return (shifted & (shifted + 1)) == 0;
  }
};

struct Layout {
  int64_t width = 0, height = 0;
  bool topDown = false;
  uint32_t bitsPerPixel = 0;
  uint32_t compression = kCompressionNone;
  std::array<Channel, 4> masks;  // red, green, blue, alpha
  size_t paletteAt = 0;
  uint32_t paletteEntries = 0;
  uint32_t paletteEntrySize = 4;
  uint64_t pixelsAt = 0;
};

Layout ReadLayout(const ByteReader& in, size_t fileSize) {
  // The 'B', 'M' signature is read as one little-endian 16-bit value.
  if (in.U16(0) != ('B' | 'M' << 8)) NotValid();
  Layout layout;
  const uint32_t headerSize = in.U32(kFileHeaderSize);
  const size_t header = kFileHeaderSize;
  // The 12-byte core header has 16-bit width and height and 3-byte palette entries. Info headers
  // from 40 to 124 bytes use 32-bit signed sizes and 4-byte entries.
  if (headerSize == kCoreHeaderSize) {
    layout.width = in.U16(header + 4);
    layout.height = in.U16(header + 6);
    layout.bitsPerPixel = in.U16(header + 10);
    layout.paletteEntrySize = 3;
  } else if (headerSize >= kInfoHeaderSize && headerSize <= 124) {
    layout.width = static_cast<int32_t>(in.U32(header + 4));
    layout.height = static_cast<int32_t>(in.U32(header + 8));
    layout.bitsPerPixel = in.U16(header + 14);
    layout.compression = in.U32(header + 16);
    layout.paletteEntries = in.U32(header + 32);
  } else {
    NotValid();
  }
  // A negative height means rows are stored top row first.
  if (layout.height < 0) {
    layout.topDown = true;
    layout.height = -layout.height;
  }
  if (layout.width < 0) NotValid();

  size_t afterHeader = header + headerSize;
  if (layout.compression == kCompressionBitFields) {
    if (layout.bitsPerPixel != 16 && layout.bitsPerPixel != 32) NotValid();
    // Masks follow a plain info header, and sit inside the larger ones.
    const size_t masksAt = header + kInfoHeaderSize;
    // Headers of 56 bytes or more also carry an alpha mask. A plain 40-byte header is followed by
    // three masks, whose 12 bytes push the palette back.
    const int maskCount = headerSize >= 56 ? 4 : 3;
    for (int k = 0; k < maskCount; ++k) layout.masks[k].mask = in.U32(masksAt + 4 * k);
    if (headerSize == kInfoHeaderSize) afterHeader += 12;
  } else if (layout.compression == kCompressionNone) {
    // Uncompressed 16-bit pixels are 5-5-5, and 24- and 32-bit pixels are 8-8-8 with no alpha
    // mask.
    if (layout.bitsPerPixel == 16) layout.masks = {Channel{0x7C00}, {0x03E0}, {0x001F}, {0}};
    if (layout.bitsPerPixel >= 24) layout.masks = {Channel{0xFF0000}, {0xFF00}, {0xFF}, {0}};
  } else {
    NotValid();
  }
  for (const Channel& channel : layout.masks)
    if (!channel.Contiguous()) NotValid();

  switch (layout.bitsPerPixel) {
    case 1:
    case 4:
    case 8:
      // A count of 0, or one above what the bit depth can index, becomes the full 2^bits: 256 at 8
      // bits.
      if (layout.paletteEntries == 0 || layout.paletteEntries > (1u << layout.bitsPerPixel))
        layout.paletteEntries = 1u << layout.bitsPerPixel;
      break;
    case 16:
    case 24:
    case 32:
      layout.paletteEntries = 0;
      break;
    default:
      NotValid();
  }
  layout.paletteAt = afterHeader;
  const uint64_t dataOffset = in.U32(10);
  // Offset 10 holds the pixel data offset; when it is 0, the data is taken to follow the palette
  // directly.
  layout.pixelsAt = dataOffset != 0
                        ? dataOffset
                        : afterHeader + uint64_t{layout.paletteEntries} * layout.paletteEntrySize;
  // A palette cut short by the data offset holds only what fits.
  if (layout.pixelsAt > layout.paletteAt && layout.paletteEntries != 0) {
    // With a 40-byte header, the palette at 54, the pixels at 118 and 4-byte entries, only 16 of
    // 256 entries are read.
    const uint64_t room = (layout.pixelsAt - layout.paletteAt) / layout.paletteEntrySize;
    if (room < layout.paletteEntries) layout.paletteEntries = static_cast<uint32_t>(room);
  }
  if (layout.width * layout.height > kMaxRasterPixels) NotValid();
  // Rows are padded to 4 bytes: width 3 at 24 bits is 72 bits, giving (72 + 31) / 32 * 4 = 12
  // bytes.
  const uint64_t stride = (static_cast<uint64_t>(layout.width) * layout.bitsPerPixel + 31) / 32 * 4;
  // All rows must lie inside the file; the subtraction runs only after pixelsAt is known to be
  // within it.
  if (layout.pixelsAt > fileSize || stride * layout.height > fileSize - layout.pixelsAt) NotValid();
  return layout;
}

PixelFormat FormatOf(const Layout& layout) {
  // Palette images become kPalette8, 32-bit images with an alpha mask kArgb32, those without
  // kRgb32, and 16- and 24-bit images kRgb24.
  if (layout.bitsPerPixel <= 8) return PixelFormat::kPalette8;
  if (layout.bitsPerPixel == 32) {
    return layout.masks[3].mask != 0 ? PixelFormat::kArgb32 : PixelFormat::kRgb32;
  }
  return PixelFormat::kRgb24;
}

std::vector<uint32_t> ReadPalette(const ByteReader& in, const Layout& layout) {
  // There are 2^bits slots for palette images and one unused slot otherwise. Unfilled slots stay
  // opaque black, so any index finds a colour.
  std::vector<uint32_t> palette(size_t{1} << (layout.bitsPerPixel <= 8 ? layout.bitsPerPixel : 0),
                                0xFF000000u);
  for (uint32_t k = 0; k < layout.paletteEntries; ++k) {
    const size_t at = layout.paletteAt + static_cast<size_t>(k) * layout.paletteEntrySize;
    // Entries are stored blue, green, red, and the fourth byte of 4-byte entries is ignored.
    palette[k] = 0xFF000000u | in.U8(at + 2) << 16 | in.U8(at + 1) << 8 | in.U8(at);
  }
  return palette;
}

uint32_t PixelAt(const ByteReader& in, const Layout& layout, const std::vector<uint32_t>& palette,
                 size_t rowAt, int64_t x) {
  const uint32_t bits = layout.bitsPerPixel;
  if (bits <= 8) {
    const uint64_t bitOffset = static_cast<uint64_t>(x) * bits;
    const uint8_t byte = in.U8(rowAt + bitOffset / 8);
    // The leftmost pixel sits in the high bits. At 4 bits, x = 3 gives bit offset 12, so byte 1 is
    // read with shift 8 - 4 - 4 = 0, which is its low nibble.
    const uint32_t index = (byte >> (8 - bits - bitOffset % 8)) & ((1u << bits) - 1);
    return palette[index];
  }
  const size_t at = rowAt + static_cast<size_t>(x) * (bits / 8);
  // A 24-bit pixel is three little-endian bytes, so the red mask 0xFF0000 picks the third byte.
  const uint32_t value = bits == 16   ? in.U16(at)
                         : bits == 24 ? (in.U16(at) | in.U8(at + 2) << 16)
                                      : in.U32(at);
  // Without an alpha mask the pixel is opaque.
  const uint32_t alpha = layout.masks[3].mask != 0 ? layout.masks[3].Of(value) : 0xFF;
  return alpha << 24 | layout.masks[0].Of(value) << 16 | layout.masks[1].Of(value) << 8 |
         layout.masks[2].Of(value);
}

void PutU16(std::vector<uint8_t>& out, uint32_t value) {
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
}

void PutU32(std::vector<uint8_t>& out, uint32_t value) {
  PutU16(out, value & 0xFFFF);
  PutU16(out, value >> 16);
}

}  // namespace

Raster ReadBmp(std::span<const uint8_t> file) {
  const ByteReader in(file);
  const Layout layout = ReadLayout(in, file.size());
  const std::vector<uint32_t> palette = ReadPalette(in, layout);
  Raster raster(static_cast<int>(layout.width), static_cast<int>(layout.height), FormatOf(layout));
  const uint64_t stride = (static_cast<uint64_t>(layout.width) * layout.bitsPerPixel + 31) / 32 * 4;
  for (int64_t y = 0; y < layout.height; ++y) {
    // Rows are stored bottom-up unless topDown, while raster row 0 is always the top.
    const int64_t stored = layout.topDown ? y : layout.height - 1 - y;
    const size_t rowAt =
        static_cast<size_t>(layout.pixelsAt + static_cast<uint64_t>(stored) * stride);
    for (int64_t x = 0; x < layout.width; ++x) {
      raster.At(static_cast<int>(x), static_cast<int>(y)) = PixelAt(in, layout, palette, rowAt, x);
    }
  }
  return raster;
}

std::vector<uint8_t> WriteBmp(const Raster& raster, int bitsPerPixel) {
  // Any depth other than 32 is written as 24 bits.
  const uint32_t bytesPerPixel = bitsPerPixel == 32 ? 4 : 3;
  // Width 3 at 3 bytes per pixel is 9 bytes, padded to a 12-byte stride.
  const uint32_t stride = (static_cast<uint32_t>(raster.width) * bytesPerPixel + 3) / 4 * 4;
  const uint32_t imageSize = stride * static_cast<uint32_t>(raster.height);
  const uint32_t dataOffset = kFileHeaderSize + kInfoHeaderSize;
  std::vector<uint8_t> out;
  out.reserve(dataOffset + imageSize);
  out.push_back('B');
  out.push_back('M');
  // The file size field counts the 54 header bytes plus the pixel data.
  PutU32(out, dataOffset + imageSize);
  PutU32(out, 0);
  PutU32(out, dataOffset);
  PutU32(out, kInfoHeaderSize);
  PutU32(out, static_cast<uint32_t>(raster.width));
  // A positive height marks bottom-up rows, so the loop below starts at the last raster row.
  PutU32(out, static_cast<uint32_t>(raster.height));
  PutU16(out, 1);
  PutU16(out, bytesPerPixel * 8);
  PutU32(out, kCompressionNone);
  PutU32(out, imageSize);
  PutU32(out, 0);  // no resolution
  PutU32(out, 0);
  PutU32(out, 0);  // no palette
  PutU32(out, 0);
  for (int y = raster.height - 1; y >= 0; --y) {
    const size_t rowStart = out.size();
    for (int x = 0; x < raster.width; ++x) {
      const uint32_t pixel = raster.At(x, y);
      // Pixel bytes go out blue, green, red, then alpha at 32 bits; at 24 bits alpha is dropped.
      out.push_back(static_cast<uint8_t>(pixel));
      out.push_back(static_cast<uint8_t>(pixel >> 8));
      out.push_back(static_cast<uint8_t>(pixel >> 16));
      if (bytesPerPixel == 4) out.push_back(static_cast<uint8_t>(pixel >> 24));
    }
    // Zero bytes fill each row up to the 4-byte stride.
    out.resize(rowStart + stride, 0);
  }
  return out;
}

}  // namespace vantrel::image
