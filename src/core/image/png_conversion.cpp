/*
 * Turns a Raster into the PngImage that the renderer's PNG writer encodes, and maps option words
 * to the pixel and transparency choices. ConvertToPng settles the target format first, letting the
 * option override the raster's own format. It then refuses a transparent colour combined with
 * alpha, and refuses an empty picture. Palette output goes through FillPalette, which switches to
 * FillCubePalette once a 257th distinct colour appears. True colour output goes through
 * FillTrueColour.
 */
#include "core/image/png_conversion.h"

#include <unordered_map>

#include "core/failure.h"
#include "core/render/png_writer.h"

namespace vantrel::image {
namespace {

using render::PngColourType;
using render::PngImage;

constexpr char kAlphaTransparencyMessage[] =
    "Setting bit transparency color is not allowed for png images containing alpha value for "
    "each pixel (COLOR_RGBALPHA and COLOR_GRAYSCALEALPHA)";
constexpr size_t kPaletteSize = 256;
constexpr int kCubeLevels = 6;

Rgb RgbOf(uint32_t pixel) {
  return {static_cast<uint8_t>(pixel >> 16), static_cast<uint8_t>(pixel >> 8),
          static_cast<uint8_t>(pixel)};
}

// Maps 0..255 to the nearest of 6 levels, rounding: 128 gives (640 + 127) / 255 = 3, which is the
// palette value 153.
uint8_t CubeLevel(uint8_t value) {
  return static_cast<uint8_t>((value * (kCubeLevels - 1) + 127) / 255);
}

// The 216 palette entries run red-major in steps of 51, so level 5 is 255. Pixel index = (r * 6 +
// g) * 6 + b; white gives 215, so every index fits in a byte.
void FillCubePalette(const Raster& raster, PngImage& image) {
  for (int r = 0; r < kCubeLevels; ++r)
    for (int g = 0; g < kCubeLevels; ++g)
      for (int b = 0; b < kCubeLevels; ++b)
        image.palette.push_back({static_cast<uint8_t>(r * 51), static_cast<uint8_t>(g * 51),
                                 static_cast<uint8_t>(b * 51)});
  for (uint32_t pixel : raster.pixels) {
    const Rgb rgb = RgbOf(pixel);
    image.samples.push_back(static_cast<uint8_t>(
        (CubeLevel(rgb[0]) * kCubeLevels + CubeLevel(rgb[1])) * kCubeLevels + CubeLevel(rgb[2])));
  }
}

void FillPalette(const Raster& raster, PngImage& image) {
  image.colourType = PngColourType::kPalette;
  // Colours are keyed without alpha, so pixels differing only in alpha share one palette entry.
  std::unordered_map<uint32_t, uint8_t> indexOf;
  for (uint32_t pixel : raster.pixels) {
    const uint32_t colour = pixel & 0xFFFFFF;
    if (indexOf.count(colour)) continue;
    // The size reaches 256 only when a 257th distinct colour turns up. The exact palette is then
    // dropped, and every pixel is mapped to the cube instead; colourType stays kPalette.
    if (indexOf.size() == kPaletteSize) {
      image.palette.clear();
      FillCubePalette(raster, image);
      return;
    }
    indexOf.emplace(colour, static_cast<uint8_t>(indexOf.size()));
    image.palette.push_back(RgbOf(pixel));
  }
  // A second pass is needed because the palette, and so every index, is only final once all pixels
  // have been seen.
  for (uint32_t pixel : raster.pixels) image.samples.push_back(indexOf[pixel & 0xFFFFFF]);
}

void FillTrueColour(const Raster& raster, bool alpha, PngImage& image) {
  image.colourType = alpha ? PngColourType::kRgba : PngColourType::kRgb;
  image.samples.reserve(raster.pixels.size() * (alpha ? 4 : 3));
  for (uint32_t pixel : raster.pixels) {
    const Rgb rgb = RgbOf(pixel);
    image.samples.insert(image.samples.end(), rgb.begin(), rgb.end());
    // Alpha follows the three colour bytes, giving RGBA sample order.
    if (alpha) image.samples.push_back(static_cast<uint8_t>(pixel >> 24));
  }
}

}  // namespace

PngPixels PngPixelsOfWord(std::string_view word) {
  if (word == "true") return PngPixels::kPalette8;
  if (word == "false") return PngPixels::kTrueColour24;
  return PngPixels::kAsLoaded;
}

std::optional<Rgb> TransparentColourOfWord(std::string_view word) {
  if (word == "black") return Rgb{0, 0, 0};
  if (word == "fuchsia") return Rgb{255, 0, 255};
  if (word == "white") return Rgb{255, 255, 255};
  return std::nullopt;
}

std::vector<uint8_t> ConvertToPng(const Raster& raster, PngPixels pixels,
                                  std::optional<Rgb> transparentColour) {
  PixelFormat format = raster.format;
  if (pixels == PngPixels::kPalette8) format = PixelFormat::kPalette8;
  if (pixels == PngPixels::kTrueColour24) format = PixelFormat::kRgb24;
  // The check uses the format after the override, so kTrueColour24 or kPalette8 lets a transparent
  // colour through even for an ARGB raster. It comes before the empty check, so an empty ARGB
  // raster reports the transparency message.
  if (transparentColour && format == PixelFormat::kArgb32) throw Failure(kAlphaTransparencyMessage);
  if (raster.pixels.empty()) throw Failure("An empty picture has no PNG form");

  PngImage image;
  image.width = raster.width;
  image.height = raster.height;
  image.transparentColour = transparentColour;
  if (format == PixelFormat::kPalette8) {
    FillPalette(raster, image);
  } else {
    FillTrueColour(raster, format == PixelFormat::kArgb32, image);
  }
  return render::EncodePng(image);
}

}  // namespace vantrel::image
