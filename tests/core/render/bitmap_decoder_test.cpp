// Bitmap tags decode to premultiplied pixels; pictures for them are made with Debian's
// stb_image_write, apart from the decoding side.
#include <gtest/gtest.h>
#include <zlib.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image.h>
#include <stb_image_write.h>

#include "core/player/engine.h"
#include "core/render/bitmap_decoder.h"
#include "core/render/png_writer.h"
#include "tag_writer.h"

namespace vantrel::render::testing {
namespace {

// stb's write callback: context is the Bytes being filled, and each chunk the writer emits is
// appended in turn, so the buffer ends holding the whole encoded file.
void Collect(void* context, void* data, int size) {
  auto* out = static_cast<Bytes*>(context);
  out->insert(out->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
}

// An 8 x 8 picture of one straight RGBA colour.
std::vector<uint8_t> Plain(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
  std::vector<uint8_t> pixels;
  for (int i = 0; i < 64; ++i) pixels.insert(pixels.end(), {r, g, b, a});
  return pixels;
}

Bytes Jpeg(uint8_t r, uint8_t g, uint8_t b) {
  Bytes out;
  auto pixels = Plain(r, g, b);
  // Four channels at quality 95; JPEG is lossy, so the cases built from it compare each channel
  // with a tolerance of 8.
  stbi_write_jpg_to_func(Collect, &out, 8, 8, 4, pixels.data(), 95);
  return out;
}

Bytes Png(const std::vector<uint8_t>& rgba) {
  Bytes out;
  // The last argument is the row stride in bytes: 8 pixels of 4 channels.
  stbi_write_png_to_func(Collect, &out, 8, 8, 4, rgba.data(), 32);
  return out;
}

Bytes Deflate(const Bytes& raw) {
  // compressBound gives the largest size the packed data can reach; compress writes the real size
  // back into size, and the resize trims the buffer to it.
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  Bytes packed(size);
  compress(packed.data(), &size, raw.data(), static_cast<uLong>(raw.size()));
  packed.resize(size);
  return packed;
}

Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

Bytes U32(uint32_t value) {
  Bytes out;
  Put32(out, value);
  return out;
}

// Lossless body after the id: format, width, height, then the zlib data.
Bytes Lossless(uint8_t format, int width, int height, const Bytes& raw, int colors = -1) {
  Bytes body{format};
  Put16(body, static_cast<uint32_t>(width));
  Put16(body, static_cast<uint32_t>(height));
  // The count byte is written only when colors is given, stored as one less than the count: a
  // palette of 1 colour writes 0.
  if (colors >= 0) body.push_back(static_cast<uint8_t>(colors - 1));
  return Join({body, Deflate(raw)});
}

struct DecodeCase {
  const char* name;
  int tag;
  Bytes body;
  Bytes tables;
  uint32_t firstPixel;
  int tolerance;
};

// Expected first pixels are premultiplied ARGB. In the JPEG3 case the alpha plane of 128 scales
// full red to about 0x80, so 0x80800000. In the 32-bit lossless case the bytes read as alpha 64,
// red 200, green 10, blue 64, and red is held to 64 so no channel exceeds its alpha, giving
// 0x40400A40.
TEST(BitmapDecoder, EachTagDecodesToPremultipliedPixels) {
  Bytes red = Jpeg(255, 0, 0);
  Bytes halfAlpha(64, 128);
  // Tables and image as two streams: the first ends where the image's frame begins.
  size_t frame = 2;
  while (frame + 1 < red.size() && !(red[frame] == 0xFF && red[frame + 1] == 0xC0)) ++frame;
  // Everything before the first 0xFF 0xC0 marker, searched from just after the opening two bytes,
  // becomes the tables stream closed with 0xFF 0xD9. The image stream reopens with 0xFF 0xD8 and
  // carries the rest, so DefineBits must join the two to get the red picture back.
  Bytes tables =
      Join({Bytes(red.begin(), red.begin() + static_cast<long>(frame)), Bytes{0xFF, 0xD9}});
  Bytes image = Join({Bytes{0xFF, 0xD8}, Bytes(red.begin() + static_cast<long>(frame), red.end())});
  std::vector<DecodeCase> cases = {
      {"JPEG2", kTagDefineBitsJpeg2, red, {}, 0xFFFF0000, 8},
      {"JPEG2 after an EOI SOI pair",
       kTagDefineBitsJpeg2,
       Join({Bytes{0xFF, 0xD9, 0xFF, 0xD8}, red}),
       {},
       0xFFFF0000,
       8},
      {"DefineBits with JPEGTables", kTagDefineBits, image, tables, 0xFFFF0000, 8},
      {"PNG in JPEG2", kTagDefineBitsJpeg2, Png(Plain(0, 0, 255, 128)), {}, 0x80000080, 1},
      {"JPEG3 alpha plane",
       kTagDefineBitsJpeg3,
       Join({U32(static_cast<uint32_t>(red.size())), red, Deflate(halfAlpha)}),
       {},
       0x80800000,
       8},
      {"lossless colour map",
       kTagDefineBitsLossless,
       Lossless(3, 2, 1, {0, 255, 0, 0, 0, 0, 0}, 1),
       {},
       0xFF00FF00,
       0},
      {"lossless 15-bit",
       kTagDefineBitsLossless,
       Lossless(4, 1, 1, {0x7C, 0x00, 0, 0}),
       {},
       0xFFFF0000,
       0},
      {"lossless 24-bit",
       kTagDefineBitsLossless,
       Lossless(5, 1, 1, {0, 1, 2, 3}),
       {},
       0xFF010203,
       0},
      {"lossless2 32-bit keeps colour within alpha",
       kTagDefineBitsLossless2,
       Lossless(5, 1, 1, {64, 200, 10, 64}),
       {},
       0x40400A40,
       0},
  };
  // ASSERT ends the whole test at the first case that throws or decodes to nothing; the pixel is
  // then compared one byte at a time with the case's tolerance.
  for (const DecodeCase& c : cases) {
    std::shared_ptr<const Bitmap> bitmap;
    ASSERT_NO_THROW(bitmap = DecodeBitmapTag(c.tag, c.body, c.tables)) << c.name;
    ASSERT_FALSE(bitmap->pixels.empty()) << c.name;
    for (int shift = 0; shift < 32; shift += 8)
      EXPECT_NEAR(int(bitmap->pixels[0] >> shift) & 0xFF, int(c.firstPixel >> shift) & 0xFF,
                  c.tolerance)
          << c.name << std::hex << " pixel " << bitmap->pixels[0];
  }
}

TEST(BitmapDecoder, BadDataIsAnErrorNotACrash) {
  // A 65535 x 65535 header of format 5 over a few bytes of data: the size alone must be refused.
  Bytes huge{5};
  Put16(huge, 65535);
  Put16(huge, 65535);
  std::vector<std::pair<const char*, std::pair<int, Bytes>>> cases = {
      {"not a picture", {kTagDefineBitsJpeg2, Bytes{1, 2, 3, 4, 5}}},
      {"truncated JPEG", {kTagDefineBitsJpeg2, Bytes{0xFF, 0xD8, 0xFF, 0xDB, 0x00, 0x43, 0x00}}},
      {"alpha offset past the end", {kTagDefineBitsJpeg3, U32(1000)}},
      {"lossless too large", {kTagDefineBitsLossless, Join({huge, Deflate(Bytes(16, 0))})}},
      {"lossless short of its pixels", {kTagDefineBitsLossless, Lossless(5, 4, 4, Bytes(8, 0))}},
      {"unknown lossless format", {kTagDefineBitsLossless, Lossless(9, 1, 1, Bytes(4, 0))}},
  };
  // Every case must end in SwfError rather than a crash or an empty bitmap.
  for (const auto& [name, tag] : cases)
    EXPECT_THROW(DecodeBitmapTag(tag.first, tag.second, {}), player::SwfError) << name;
}

TEST(PngWriter, WritesWhatADecoderReadsBack) {
  Canvas canvas;
  canvas.Resize(3, 2);
  // 0x80400000 is premultiplied: red 0x40 at alpha 0x80 straightens to 128, read back as 128, 0,
  // 0, 128; the fully transparent pixel reads as four zeros.
  canvas.pixels = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0x80400000, 0x00000000, 0xFFFFFFFF};
  Bytes png = EncodePng(canvas);
  int width = 0, height = 0, channels = 0;
  uint8_t* rgba = stbi_load_from_memory(png.data(), static_cast<int>(png.size()), &width, &height,
                                        &channels, 4);
  ASSERT_NE(rgba, nullptr);
  EXPECT_EQ(width, 3);
  EXPECT_EQ(height, 2);
  const uint8_t expected[] = {255, 0, 0, 255, 0, 255, 0, 255, 0,   0,   255, 255,
                              128, 0, 0, 128, 0, 0,   0, 0,   255, 255, 255, 255};
  // Rounding when undoing premultiplication can move a byte by 1.
  for (size_t i = 0; i < sizeof expected; ++i) EXPECT_NEAR(rgba[i], expected[i], 1) << "byte " << i;
  stbi_image_free(rgba);
}

}  // namespace
}  // namespace vantrel::render::testing
