#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/render/canvas.h"

namespace vantrel::render {

enum class PngColourType : uint8_t { kRgb = 2, kPalette = 3, kRgba = 6 };

// A picture as PNG stores it: 8 bits per sample, rows top to bottom without padding (one byte
// per pixel for a palette image, three for RGB, four for RGBA).
struct PngImage {
  int width = 0, height = 0;
  PngColourType colourType = PngColourType::kRgb;
  std::vector<uint8_t> samples;
  std::vector<std::array<uint8_t, 3>> palette;  // with kPalette, up to 256 entries
  // Written as a tRNS chunk: with kRgb the colour that is transparent; with kPalette the entry of
  // the palette that matches it, when one does. Not allowed with kRgba.
  std::optional<std::array<uint8_t, 3>> transparentColour;
};

// The picture compressed at zlib level 9, each row with whichever of the five row filters (None,
// Sub, Up, Average, Paeth) leaves it smallest by the sum of absolute differences.
std::vector<uint8_t> EncodePng(const PngImage& image);

// The canvas as a PNG file: 8-bit RGBA, colours taken out of their premultiplied form.
std::vector<uint8_t> EncodePng(const Canvas& canvas);

}  // namespace vantrel::render
