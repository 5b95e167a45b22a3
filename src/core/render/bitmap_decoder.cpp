/*
 * Turns a movie's bitmap tags, and standalone JPEG, PNG or GIF files, into premultiplied Bitmaps.
 * DecodeTag picks a path by tag code. JPEG-based tags go through CleanJpeg and stb_image, and
 * JPEG3 and JPEG4 add a zlib alpha plane; the lossless tags inflate colour-mapped, 15-bit or
 * 32-bit pixel data here. Each Bitmap comes from NewBitmap, which bounds its size before pixels
 * are allocated, and both public entry points end in WithOpacity, which sets the opaque flag from
 * the decoded pixels. Malformed data ends in a thrown SwfError.
 */
#include "core/render/bitmap_decoder.h"

#include <zlib.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/swf/swf_reader.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO
#define STBI_ONLY_JPEG
#define STBI_ONLY_PNG
#define STBI_ONLY_GIF
#define STBI_NO_FAILURE_STRINGS
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wunused-function"
#pragma clang diagnostic ignored "-Wmissing-field-initializers"
#elif defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <stb_image.h>
#if defined(__clang__)
#pragma clang diagnostic pop
#elif defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace vantrel::render {
namespace {

using player::SwfError;
using player::SwfReader;

// The largest pixel count accepted, 16,777,216: 4096x4096 fits exactly, 4097x4096 does not.
constexpr int64_t kMaxPixels = 1 << 24;

// Scales each colour by a/255, rounded to nearest: for r = 255 and a = 128, (255 * 128 + 127) /
// 255 gives 128. An alpha of 255 leaves colours as they are.
uint32_t Premultiply(uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
  auto scale = [a](uint32_t c) { return (c * a + 127) / 255; };
  return (a << 24) | (scale(r) << 16) | (scale(g) << 8) | scale(b);
}

std::shared_ptr<Bitmap> NewBitmap(int64_t width, int64_t height) {
  // Sizes are taken as 64-bit so width * height cannot overflow before the check; zero or negative
  // sides are refused too.
  if (width <= 0 || height <= 0 || width * height > kMaxPixels)
    throw SwfError{"a bitmap of " + std::to_string(width) + "x" + std::to_string(height) +
                   " pixels cannot be shown"};
  auto bitmap = std::make_shared<Bitmap>();
  bitmap->width = static_cast<int>(width);
  bitmap->height = static_cast<int>(height);
  // The vector is value-initialized, so pixels start as 0 until a decoder writes them.
  bitmap->pixels.resize(static_cast<size_t>(width * height));
  return bitmap;
}

// Movies carry JPEG streams with extra markers: an EOI and SOI pair before the data, and
// tables and image as two streams one after the other. One clean stream is made of them.
std::vector<uint8_t> CleanJpeg(std::span<const uint8_t> data) {
  // The output begins with a single SOI marker, whatever the input holds before its first segment.
  std::vector<uint8_t> out{0xFF, 0xD8};
  size_t pos = 0;
  while (pos + 1 < data.size()) {
    if (data[pos] != 0xFF) throw SwfError{"the JPEG data is corrupt"};
    uint8_t marker = data[pos + 1];
    // A 0xFF after 0xFF is fill between markers; stepping one byte keeps the next 0xFF in place as
    // the start of a marker.
    if (marker == 0xFF) {
      ++pos;
      continue;
    }
    // Every SOI and EOI is dropped, which joins a tables stream and an image stream into one: FFD8
    // DQT FFD9 FFD8 SOF SOS… becomes FFD8 DQT SOF SOS….
    if (marker == 0xD8 || marker == 0xD9) {
      pos += 2;
      continue;
    }
    // At start of scan the rest, entropy data and its end marker included, is copied unchanged,
    // since those bytes are not length-prefixed segments.
    if (marker == 0xDA) {
      out.insert(out.end(), data.begin() + static_cast<ptrdiff_t>(pos), data.end());
      return out;
    }
    // A marker without room for its two length bytes ends the loop, which then fails as having no
    // image.
    if (pos + 3 >= data.size()) break;
    // The big-endian length counts its own two bytes but not the marker, so a segment runs from
    // pos to pos + 2 + length.
    size_t length = (data[pos + 2] << 8) | data[pos + 3];
    size_t end = pos + 2 + length;
    if (length < 2 || end > data.size()) throw SwfError{"the JPEG data is truncated"};
    out.insert(out.end(), data.begin() + static_cast<ptrdiff_t>(pos),
               data.begin() + static_cast<ptrdiff_t>(end));
    pos = end;
  }
  throw SwfError{"the JPEG data has no image"};
}

// A stream opening with EOI is accepted too, for the streams that start with the EOI and SOI pair.
bool IsJpeg(std::span<const uint8_t> data) {
  return data.size() >= 2 && data[0] == 0xFF && (data[1] == 0xD8 || data[1] == 0xD9);
}

std::shared_ptr<Bitmap> DecodeWithStb(std::span<const uint8_t> data) {
  // stb_image takes an int length, so larger inputs are refused before the cast.
  if (data.size() > 0x7FFFFFFF) throw SwfError{"the image is too large"};
  int width = 0, height = 0, channels = 0;
  // Only the header is read first, so NewBitmap can refuse an oversize image before the full
  // decode allocates.
  if (!stbi_info_from_memory(data.data(), static_cast<int>(data.size()), &width, &height,
                             &channels))
    throw SwfError{"the image data cannot be decoded"};
  auto bitmap = NewBitmap(width, height);
  // Four channels are requested whatever the file holds, so each pixel arrives as RGBA and sources
  // without alpha get 255.
  stbi_uc* rgba = stbi_load_from_memory(data.data(), static_cast<int>(data.size()), &width, &height,
                                        &channels, 4);
  if (!rgba) throw SwfError{"the image data cannot be decoded"};
  for (size_t i = 0; i < bitmap->pixels.size(); ++i) {
    const stbi_uc* p = rgba + i * 4;
    bitmap->pixels[i] = Premultiply(p[0], p[1], p[2], p[3]);
  }
  stbi_image_free(rgba);
  return bitmap;
}

std::shared_ptr<Bitmap> DecodeJpegOrImage(std::span<const uint8_t> data) {
  if (IsJpeg(data)) {
    std::vector<uint8_t> clean = CleanJpeg(data);
    return DecodeWithStb(clean);
  }
  return DecodeWithStb(data);
}

std::vector<uint8_t> Inflate(std::span<const uint8_t> data, size_t expected) {
  std::vector<uint8_t> out(expected);
  uLongf length = static_cast<uLongf>(expected);
  int status = uncompress(out.data(), &length, data.data(), static_cast<uLong>(data.size()));
  // A stream that holds more than the picture needs is cut where the picture ends.
  if (status != Z_OK && status != Z_BUF_ERROR) throw SwfError{"the bitmap's zlib data is corrupt"};
  // zlib sets length to the bytes written, so a stream that ends early leaves it short of
  // expected.
  if (length < expected) throw SwfError{"the bitmap's zlib data is truncated"};
  return out;
}

// Builds a premultiplied pixel from bytes in A, R, G, B order; without alpha the first byte is not
// read and the pixel is made opaque.
uint32_t StoredArgb(const uint8_t* p, bool alpha) {
  if (!alpha) return 0xFF000000u | (p[1] << 16) | (p[2] << 8) | p[3];
  // Stored premultiplied; a colour above its alpha is kept within it.
  uint32_t a = p[0];
  auto within = [a](uint32_t c) { return c > a ? a : c; };
  return (a << 24) | (within(p[1]) << 16) | (within(p[2]) << 8) | within(p[3]);
}

void ApplyAlphaPlane(Bitmap& bitmap, std::span<const uint8_t> compressed) {
  // An empty remainder means no alpha plane, and the JPEG stays opaque; otherwise the plane holds
  // one byte per pixel, row by row.
  if (compressed.empty()) return;
  std::vector<uint8_t> alpha = Inflate(compressed, bitmap.pixels.size());
  // The player takes the JPEG's colours as already multiplied by the alpha plane.
  for (size_t i = 0; i < bitmap.pixels.size(); ++i) {
    uint32_t p = bitmap.pixels[i];
    // The JPEG pixel is opaque here, so its bytes are the plain decoded colours: alpha 128 with
    // red 200 stores red 128.
    uint8_t argb[4] = {alpha[i], uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)};
    bitmap.pixels[i] = StoredArgb(argb, true);
  }
}

// The body opens with the 32-bit length of the image data, which the alpha plane follows;
// DefineBitsJpeg4 has two more bytes before the image, read past here.
std::shared_ptr<Bitmap> DecodeJpegWithAlpha(int tagCode, SwfReader& reader) {
  uint32_t alphaOffset = reader.U32();
  if (tagCode == kTagDefineBitsJpeg4) reader.U16();
  if (alphaOffset > reader.Remaining())
    throw SwfError{"the bitmap's alpha data is outside the tag"};
  auto image = reader.Bytes(alphaOffset);
  auto bitmap = DecodeJpegOrImage(image);
  // Only a JPEG image takes the alpha plane; a PNG or GIF in these tags keeps its own alpha.
  if (IsJpeg(image)) ApplyAlphaPlane(*bitmap, reader.Bytes(reader.Remaining()));
  return bitmap;
}

// Rows of colour-mapped and 15-bit pictures are padded to 4 bytes.
size_t PaddedRow(size_t bytes) {
  // Rounds up to a multiple of 4: 5 bytes give 8, 10 give 12.
  return (bytes + 3) & ~size_t{3};
}

// Reads format, width and height, then inflates the rest of the body to exactly what the format
// needs: 3 is colour-mapped, 4 is 15-bit and 5 is 32-bit.
std::shared_ptr<Bitmap> DecodeLossless(bool alpha, SwfReader& reader) {
  int format = reader.U8();
  int width = reader.U16();
  int height = reader.U16();
  auto bitmap = NewBitmap(width, height);
  size_t w = static_cast<size_t>(width), h = static_cast<size_t>(height);
  if (format == 3) {
    // The stored count is one less than the number of entries, so 1..256 colours; width 5, height
    // 2 and 3 RGB colours need 3 * 3 + 8 * 2 = 25 bytes.
    size_t colors = reader.U8() + size_t{1};
    size_t entry = alpha ? 4 : 3;
    size_t row = PaddedRow(w);
    std::vector<uint8_t> data = Inflate(reader.Bytes(reader.Remaining()), colors * entry + row * h);
    // Sized 256 so every index byte finds an entry; indexes past the colour count give 0.
    std::vector<uint32_t> palette(256, 0);
    for (size_t i = 0; i < colors; ++i) {
      const uint8_t* p = &data[i * entry];
      // Entries are stored R, G, B and, with alpha, A; a table without alpha is made opaque.
      uint8_t argb[4] = {alpha ? p[3] : uint8_t{0xFF}, p[0], p[1], p[2]};
      palette[i] = StoredArgb(argb, true);
    }
    const uint8_t* indexes = &data[colors * entry];
    for (size_t y = 0; y < h; ++y)
      for (size_t x = 0; x < w; ++x) bitmap->pixels[y * w + x] = palette[indexes[y * row + x]];
    return bitmap;
  }
  if (format == 4) {
    size_t row = PaddedRow(w * 2);
    std::vector<uint8_t> data = Inflate(reader.Bytes(reader.Remaining()), row * h);
    for (size_t y = 0; y < h; ++y)
      for (size_t x = 0; x < w; ++x) {
        // Each pixel is two big-endian bytes holding 5 bits each of red, green and blue, from bit
        // 10 down.
        uint32_t v = (data[y * row + x * 2] << 8) | data[y * row + x * 2 + 1];
        // Repeats the top bits in the low ones, so 31 becomes 255 and 16 becomes 132.
        auto widen = [](uint32_t c) { return (c << 3) | (c >> 2); };
        bitmap->pixels[y * w + x] = 0xFF000000u | (widen((v >> 10) & 31) << 16) |
                                    (widen((v >> 5) & 31) << 8) | widen(v & 31);
      }
    return bitmap;
  }
  if (format == 5) {
    // Rows of 4-byte pixels need no padding.
    std::vector<uint8_t> data = Inflate(reader.Bytes(reader.Remaining()), w * h * 4);
    for (size_t i = 0; i < w * h; ++i) bitmap->pixels[i] = StoredArgb(&data[i * 4], alpha);
    return bitmap;
  }
  throw SwfError{"unknown lossless bitmap format " + std::to_string(format)};
}

}  // namespace

bool IsBitmapTag(int tagCode) {
  switch (tagCode) {
    case kTagDefineBits:
    case kTagDefineBitsLossless:
    case kTagDefineBitsJpeg2:
    case kTagDefineBitsJpeg3:
    case kTagDefineBitsLossless2:
    case kTagDefineBitsJpeg4:
      return true;
    default:
      return false;
  }
}

namespace {

std::shared_ptr<Bitmap> DecodeTag(int tagCode, std::span<const uint8_t> body,
                                  std::span<const uint8_t> jpegTables) {
  SwfReader reader(body);
  switch (tagCode) {
    case kTagDefineBits: {
      // DefineBits holds only the image stream; the movie's tables go in front, and CleanJpeg
      // drops the markers between the two.
      std::vector<uint8_t> joined(jpegTables.begin(), jpegTables.end());
      joined.insert(joined.end(), body.begin(), body.end());
      return DecodeJpegOrImage(joined);
    }
    case kTagDefineBitsJpeg2:
      return DecodeJpegOrImage(body);
    case kTagDefineBitsJpeg3:
    case kTagDefineBitsJpeg4:
      return DecodeJpegWithAlpha(tagCode, reader);
    case kTagDefineBitsLossless:
    case kTagDefineBitsLossless2:
      return DecodeLossless(tagCode == kTagDefineBitsLossless2, reader);
    default:
      throw SwfError{"not a bitmap tag"};
  }
}

std::shared_ptr<const Bitmap> WithOpacity(std::shared_ptr<Bitmap> bitmap) {
  // A pixel at or above 0xFF000000 has alpha 255; the flag is set only when every pixel has it.
  bitmap->opaque = std::all_of(bitmap->pixels.begin(), bitmap->pixels.end(),
                               [](uint32_t pixel) { return pixel >= 0xFF000000u; });
  return bitmap;
}

}  // namespace

std::shared_ptr<const Bitmap> DecodeBitmapTag(int tagCode, std::span<const uint8_t> body,
                                              std::span<const uint8_t> jpegTables) {
  return WithOpacity(DecodeTag(tagCode, body, jpegTables));
}

std::shared_ptr<const Bitmap> DecodeImage(std::span<const uint8_t> bytes) {
  return WithOpacity(DecodeJpegOrImage(bytes));
}

}  // namespace vantrel::render
