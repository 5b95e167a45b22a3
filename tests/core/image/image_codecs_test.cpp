// Bitmap and JPEG files in and out, PNG files checked by stb_image and zlib (apart from the
// writer), and the three resampling filters.
#include <gtest/gtest.h>
#include <stb_image.h>
#include <zlib.h>

#include <set>
#include <string>

#include "core/failure.h"
#include "core/image/bmp_codec.h"
#include "core/image/jpeg_codec.h"
#include "core/image/png_conversion.h"
#include "core/image/resample.h"

namespace vantrel::image {
namespace {

using Bytes = std::vector<uint8_t>;

// A picture whose every pixel differs from its neighbours.
Raster Gradient(int width, int height, PixelFormat format = PixelFormat::kRgb24) {
  Raster raster(width, height, format);
  // Red is x·37, green y·53 and blue (x+y)·11, each mod 256, under full alpha; pixel (1,0) is red
  // 37, green 0, blue 11.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      raster.At(x, y) = 0xFF000000u | static_cast<uint32_t>(x * 37 % 256) << 16 |
                        static_cast<uint32_t>(y * 53 % 256) << 8 |
                        static_cast<uint32_t>((x + y) * 11 % 256);
  return raster;
}

Raster Plain(int width, int height, uint32_t colour) {
  Raster raster(width, height, PixelFormat::kRgb24);
  std::fill(raster.pixels.begin(), raster.pixels.end(), colour);
  return raster;
}

void Put(Bytes& out, uint32_t value, int bytes) {
  // Little-endian; bytes past the fourth are zeros, so Put(out, 0, 16) fills the info header's
  // last 16 bytes.
  for (int k = 0; k < bytes; ++k) out.push_back(k < 4 ? static_cast<uint8_t>(value >> (8 * k)) : 0);
}

// A bitmap file with a 40-byte info header; `extra` goes between the header and the pixels
// (masks or palette).
Bytes BmpFile(int32_t width, int32_t height, int bits, uint32_t compression, const Bytes& extra,
              const Bytes& pixels) {
  Bytes out{'B', 'M'};
  // File size and pixel offset both count the 14-byte file header and the 40-byte info header,
  // hence 54.
  Put(out, static_cast<uint32_t>(54 + extra.size() + pixels.size()), 4);
  Put(out, 0, 4);
  Put(out, static_cast<uint32_t>(54 + extra.size()), 4);
  Put(out, 40, 4);
  Put(out, static_cast<uint32_t>(width), 4);
  Put(out, static_cast<uint32_t>(height), 4);
  Put(out, 1, 2);
  Put(out, static_cast<uint32_t>(bits), 2);
  Put(out, compression, 4);
  Put(out, static_cast<uint32_t>(pixels.size()), 4);
  Put(out, 0, 16);
  out.insert(out.end(), extra.begin(), extra.end());
  out.insert(out.end(), pixels.begin(), pixels.end());
  return out;
}

TEST(BmpCodec, WrittenBitmapsReadBackExactly) {
  for (int bits : {24, 32}) {
    const Raster source = Gradient(7, 5);  // 7 pixels: rows need padding at 24 bits
    const Bytes file = WriteBmp(source, bits);
    const Raster back = ReadBmp(file);
    EXPECT_EQ(back.pixels, source.pixels) << bits << " bits";
    EXPECT_EQ(back.format, bits == 32 ? PixelFormat::kRgb32 : PixelFormat::kRgb24);
    // Seven pixels are 21 bytes at 24 bits, padded to 24, and 28 at 32 bits; five rows follow the
    // 54 header bytes.
    EXPECT_EQ(file.size(), 54u + 5 * (bits == 24 ? 24 : 28)) << bits << " bits";
  }
}

TEST(BmpCodec, ReadsPaletteTopDownAndBitFieldBitmaps) {
  // 1 bit, 2 x 2, top-down: row 0 is "10", row 1 "01"; palette black, red.
  const Bytes palette{0, 0, 0, 0, 0, 0, 255, 0};
  // The negative height makes row 0 the top row. Each 1-bit row holds its two pixels in a byte's
  // top bits, padded to four bytes. Palette entries are blue, green, red and a spare byte, so
  // index 1 reads as 0xFFFF0000.
  const Raster mono =
      ReadBmp(BmpFile(2, -2, 1, 0, palette, {0b10000000, 0, 0, 0, 0b01000000, 0, 0, 0}));
  EXPECT_EQ(mono.format, PixelFormat::kPalette8);
  EXPECT_EQ(mono.pixels, (std::vector<uint32_t>{0xFFFF0000, 0xFF000000, 0xFF000000, 0xFFFF0000}));

  // 16 bits 5-6-5, one pixel of pure green, bottom-up.
  Bytes masks;
  Put(masks, 0xF800, 4);
  Put(masks, 0x07E0, 4);
  Put(masks, 0x001F, 4);
  // Compression 3 reads the three masks from extra; the pixel 0x07E0 fills only the green mask,
  // which widens to 0xFF.
  const Raster green = ReadBmp(BmpFile(1, 1, 16, 3, masks, {0xE0, 0x07, 0, 0}));
  EXPECT_EQ(green.pixels, (std::vector<uint32_t>{0xFF00FF00}));
}

TEST(BmpCodec, BadFilesFailClearly) {
  const Bytes good = WriteBmp(Gradient(4, 4), 24);
  Bytes wrongMagic = good;
  wrongMagic[0] = 'X';
  const Bytes truncated(good.begin(), good.end() - 5);
  // Declares a picture of about 2^40 pixels in 54 bytes: refused before any allocation.
  const Bytes huge = BmpFile(1 << 20, 1 << 20, 24, 0, {}, {});
  // The header declares 4096 × 4096 at 24 bits, but only four pixel bytes follow.
  const Bytes hugeButFitsLimit = BmpFile(4096, 4096, 24, 0, {}, {0, 0, 0, 0});
  const Bytes oddBits = BmpFile(1, 1, 7, 0, {}, {0, 0, 0, 0});
  const Bytes compressed = BmpFile(1, 1, 8, 1 /* RLE8 */, {}, {0, 0, 0, 0});
  const struct {
    const char* what;
    Bytes file;
  } cases[] = {{"empty", {}},
               {"wrong magic", wrongMagic},
               {"truncated", truncated},
               {"huge", huge},
               {"cut pixels", hugeButFitsLimit},
               {"7 bits", oddBits},
               {"run-length", compressed}};
  for (const auto& c : cases) {
    try {
      ReadBmp(c.file);
      ADD_FAILURE() << c.what << " was read";
    } catch (const Failure& failure) {
      // Every kind of bad file must give the one same message.
      EXPECT_EQ(failure.message(), "Bitmap image is not valid") << c.what;
    }
  }
}

TEST(JpegCodec, QualityIsKeptInOneByteAndHeldToItsRange) {
  const struct {
    int32_t requested;
    int used;
  } cases[] = {{300, 44}, {150, 100}, {0, 1}, {1, 1}, {75, 75}, {100, 100}, {256, 1}, {-1, 100}};
  for (const auto& c : cases) EXPECT_EQ(JpegQualityOf(c.requested), c.used) << c.requested;
}

TEST(JpegCodec, WrittenJpegDecodesCloseToTheSourceAndQualityChangesTheFile) {
  const Raster source = Plain(16, 8, 0xFF3080C0);
  // A plain colour at quality 100 must decode within 3 per channel; the gradient is written at
  // both ends of the range only to see the file size change.
  const Bytes best = WriteJpeg(source, 100);
  const Bytes worst = WriteJpeg(Gradient(16, 8), 1);
  EXPECT_NE(WriteJpeg(Gradient(16, 8), 100).size(), worst.size());
  const Raster back = ReadJpeg(best);
  ASSERT_EQ(back.width, 16);
  ASSERT_EQ(back.height, 8);
  for (uint32_t pixel : back.pixels) {
    EXPECT_NEAR(static_cast<int>(pixel >> 16 & 0xFF), 0x30, 3);
    EXPECT_NEAR(static_cast<int>(pixel >> 8 & 0xFF), 0x80, 3);
    EXPECT_NEAR(static_cast<int>(pixel & 0xFF), 0xC0, 3);
  }
  // A default Raster, with no pixels, cannot be written.
  EXPECT_THROW(WriteJpeg(Raster(), 90), Failure);
}

TEST(JpegCodec, BadFilesFailClearly) {
  const Bytes good = WriteJpeg(Gradient(8, 8), 90);
  const Bytes truncated(good.begin(), good.begin() + static_cast<long>(good.size() / 3));
  const Bytes png = ConvertToPng(Gradient(2, 2), PngPixels::kAsLoaded, std::nullopt);
  // A frame header that declares 65535 x 65535 pixels.
  Bytes huge{0xFF, 0xD8, 0xFF, 0xC0, 0, 11, 8, 0xFF, 0xFF, 0xFF, 0xFF, 1, 1, 0x11, 0};
  // Empty input, a third of a JPEG, a PNG, the oversized frame header and a bitmap must all fail
  // alike.
  for (const Bytes& file : {Bytes{}, truncated, png, huge, WriteBmp(Gradient(2, 2), 24)}) {
    try {
      ReadJpeg(file);
      ADD_FAILURE() << "read " << file.size() << " bytes";
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.message(), "JPEG image is not valid");
    }
  }
}

// The filter type byte of every row of a PNG, read with zlib.
std::set<int> RowFilters(const Bytes& png, int rowBytes, int& zlibLevelBits) {
  Bytes idat;
  // Walks the chunks after the eight-byte signature: a big-endian length, a four-byte type, the
  // data and a four-byte CRC, hence 12 + length; all IDAT data is joined in order.
  for (size_t at = 8; at + 8 <= png.size();) {
    const uint32_t length = png[at] << 24 | png[at + 1] << 16 | png[at + 2] << 8 | png[at + 3];
    if (std::string(png.begin() + at + 4, png.begin() + at + 8) == "IDAT")
      idat.insert(idat.end(), png.begin() + at + 8, png.begin() + at + 8 + length);
    at += 12 + length;
  }
  // The top two bits of the zlib header's second byte hold the level class, 3 being the highest.
  zlibLevelBits = idat.at(1) >> 6;
  // One mebibyte holds the 64 × 64 test picture: 64 rows of 1 + 192 bytes.
  Bytes raw(1 << 20);
  uLongf size = raw.size();
  EXPECT_EQ(uncompress(raw.data(), &size, idat.data(), idat.size()), Z_OK);
  std::set<int> filters;
  // Each decoded row starts with its filter-type byte, so rows lie rowBytes + 1 apart.
  for (size_t row = 0; row < size; row += rowBytes + 1) filters.insert(raw[row]);
  return filters;
}

struct Decoded {
  int width = 0, height = 0, channels = 0;
  Bytes rgba;
};

Decoded DecodeWithStb(const Bytes& png) {
  Decoded d;
  // Four channels are asked for, so rgba has four bytes per pixel whatever the file holds;
  // channels gets the file's own count.
  stbi_uc* pixels = stbi_load_from_memory(png.data(), static_cast<int>(png.size()), &d.width,
                                          &d.height, &d.channels, 4);
  EXPECT_NE(pixels, nullptr);
  if (pixels) d.rgba.assign(pixels, pixels + d.width * d.height * 4);
  stbi_image_free(pixels);
  return d;
}

TEST(PngConversion, TrueColourAndPaletteDecodeToTheSourcePixels) {
  const Raster source = Gradient(40, 30);
  for (PngPixels pixels : {PngPixels::kTrueColour24, PngPixels::kAsLoaded}) {
    // The true-colour form and the form taken from the loaded picture must both decode to the
    // exact source colours with alpha 255.
    const Decoded d = DecodeWithStb(ConvertToPng(source, pixels, std::nullopt));
    ASSERT_EQ(d.width, 40);
    for (size_t i = 0; i < source.pixels.size(); ++i) {
      const uint32_t p = source.pixels[i];
      ASSERT_EQ(d.rgba[i * 4], p >> 16 & 0xFF);
      ASSERT_EQ(d.rgba[i * 4 + 1], p >> 8 & 0xFF);
      ASSERT_EQ(d.rgba[i * 4 + 2], p & 0xFF);
      ASSERT_EQ(d.rgba[i * 4 + 3], 255);
    }
  }
  // Four colours fit a palette exactly.
  Raster quarters = Plain(8, 8, 0xFFFF0000);
  // Left half red, right half green, bottom half with blue added: pixel (7,7) has green and blue
  // at 255 and pixel 0 has red at 255.
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      quarters.At(x, y) = (x < 4 ? 0xFFFF0000 : 0xFF00FF00) | (y < 4 ? 0 : 0xFF);
  const Decoded p = DecodeWithStb(ConvertToPng(quarters, PngPixels::kPalette8, std::nullopt));
  EXPECT_EQ(p.rgba[(7 * 8 + 7) * 4 + 2], 255);
  EXPECT_EQ(p.rgba[(7 * 8 + 7) * 4 + 1], 255);
  EXPECT_EQ(p.rgba[0], 255);
}

TEST(PngConversion, LevelNineWithSeveralRowFilters) {
  const Raster source = Gradient(64, 64);
  int levelBits = 0;
  const std::set<int> filters =
      RowFilters(ConvertToPng(source, PngPixels::kTrueColour24, std::nullopt), 64 * 3, levelBits);
  EXPECT_EQ(levelBits, 3) << "zlib's header names the highest level";
  EXPECT_GT(filters.size(), 1u) << "rows pick their own filter";
  // PNG filter types run from 0 to 4.
  for (int f : filters) EXPECT_LE(f, 4);
}

TEST(PngConversion, TransparentColourBecomesTransparent) {
  Raster source = Gradient(4, 4);
  // The fuchsia pixel at (1,1) matches the transparent colour and must decode with alpha 0, while
  // pixel (0,0) stays opaque.
  source.At(1, 1) = 0xFFFF00FF;
  for (PngPixels pixels : {PngPixels::kTrueColour24, PngPixels::kPalette8}) {
    const Decoded d = DecodeWithStb(ConvertToPng(source, pixels, Rgb{255, 0, 255}));
    EXPECT_EQ(d.rgba[(1 * 4 + 1) * 4 + 3], 0);
    EXPECT_EQ(d.rgba[3], 255);
  }
  // A picture with its own alpha refuses a transparent colour, and the message names
  // COLOR_RGBALPHA.
  Raster alpha = Gradient(2, 2, PixelFormat::kArgb32);
  try {
    ConvertToPng(alpha, PngPixels::kAsLoaded, Rgb{0, 0, 0});
    ADD_FAILURE() << "transparency was set on an alpha picture";
  } catch (const Failure& failure) {
    EXPECT_NE(failure.message().find("COLOR_RGBALPHA"), std::string::npos);
  }
}

TEST(PngConversion, OptionWordsAreExact) {
  // Only lower-case true and false choose palette or true colour; any other word, TRUE included,
  // keeps the loaded form. Only three lower-case colour names are known.
  EXPECT_EQ(PngPixelsOfWord("true"), PngPixels::kPalette8);
  EXPECT_EQ(PngPixelsOfWord("false"), PngPixels::kTrueColour24);
  EXPECT_EQ(PngPixelsOfWord("TRUE"), PngPixels::kAsLoaded);
  EXPECT_EQ(TransparentColourOfWord("fuchsia"), (Rgb{255, 0, 255}));
  EXPECT_EQ(TransparentColourOfWord("white"), (Rgb{255, 255, 255}));
  EXPECT_EQ(TransparentColourOfWord("black"), (Rgb{0, 0, 0}));
  EXPECT_EQ(TransparentColourOfWord("red"), std::nullopt);
  EXPECT_EQ(TransparentColourOfWord("Black"), std::nullopt);
}

TEST(ResampleBitmap, NearestDoublesEachPixel) {
  const Raster source = Gradient(2, 2);
  // Nearest neighbour at twice the size copies each source pixel into a 2 × 2 block.
  const Raster big = ResampleBitmap(source, 4, 4, 1);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(big.At(x, y), source.At(x / 2, y / 2)) << x << "," << y;
}

TEST(ResampleBitmap, SmoothFiltersKeepPlainColoursAndBlendEdges) {
  Raster halves = Plain(8, 8, 0xFF000000);
  for (int y = 0; y < 8; ++y)
    for (int x = 4; x < 8; ++x) halves.At(x, y) = 0xFFFFFFFF;
  for (int filter : {2, 3}) {
    // Filters 2 and 3 must keep a plain colour exact when scaling unevenly, here 5 × 3 to 13 × 7.
    const Raster plain = ResampleBitmap(Plain(5, 3, 0xFF204060), 13, 7, filter);
    for (uint32_t p : plain.pixels) ASSERT_EQ(p, 0xFF204060u) << "filter " << filter;
    // A black left half and white right half shrink to 3 columns: the outer ones stay near 0 and
    // 255 and the middle one lands between 60 and 196.
    const Raster small = ResampleBitmap(halves, 3, 3, filter);
    // The spline's wider kernel blurs the outer pixels a little.
    EXPECT_LT(small.At(0, 1) & 0xFF, 30u) << filter;
    EXPECT_GT(small.At(2, 1) & 0xFF, 225u) << filter;
    const uint32_t middle = small.At(1, 1) & 0xFF;
    EXPECT_GT(middle, 60u) << filter;
    EXPECT_LT(middle, 196u) << filter;
  }
}

TEST(ResampleBitmap, UnknownFilterGivesTheSizeWithNothingDrawn) {
  for (int filter : {0, 4}) {
    // Filters 0 and 4 give a 32-bit picture of the asked size with every pixel zero.
    const Raster r = ResampleBitmap(Gradient(3, 3), 5, 2, filter);
    EXPECT_EQ(r.width, 5);
    EXPECT_EQ(r.height, 2);
    EXPECT_EQ(r.format, PixelFormat::kRgb32);
    for (uint32_t p : r.pixels) EXPECT_EQ(p, 0u);
  }
  // 100000 × 100000 is refused with a Failure rather than allocated.
  EXPECT_THROW(ResampleBitmap(Gradient(1, 1), 100000, 100000, 1), Failure);
}

}  // namespace
}  // namespace vantrel::image
