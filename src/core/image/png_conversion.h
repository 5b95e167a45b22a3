#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "core/image/raster.h"

namespace vantrel::image {

using Rgb = std::array<uint8_t, 3>;

// The pixel formats a picture can be given before it becomes a PNG.
enum class PngPixels { kAsLoaded, kPalette8, kTrueColour24 };

// The exact option words: "true" a palette, "false" 24 bits, anything else as loaded.
PngPixels PngPixelsOfWord(std::string_view word);
// "black", "fuchsia" and "white", exactly; any other word means no transparent colour.
std::optional<Rgb> TransparentColourOfWord(std::string_view word);

// The picture as a PNG file. A palette holds the picture's own colours when it has at most 256,
// otherwise the nearest of a 6 x 6 x 6 colour cube. A transparent colour with a picture that
// carries alpha throws Failure with the message PNG writers give for it.
std::vector<uint8_t> ConvertToPng(const Raster& raster, PngPixels pixels,
                                  std::optional<Rgb> transparentColour);

}  // namespace vantrel::image
