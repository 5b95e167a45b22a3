/*
 * Encodes a picture as a PNG file in memory. EncodePng writes the signature, then an IHDR chunk, a
 * PLTE chunk for palette images, a tRNS chunk when a transparent colour applies, one IDAT chunk
 * and IEND. The image data goes through FilteredRows, which tries all five row filters on each row
 * and keeps the one that Cost rates cheapest, and then through Compressed, which deflates it with
 * zlib. PutChunk frames each chunk with its length and a CRC. The Canvas overload turns
 * premultiplied pixels into RGBA bytes and passes them to the PngImage overload.
 */
#include "core/render/png_writer.h"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "core/render/color.h"

namespace vantrel::render {
namespace {

enum RowFilter : uint8_t { kNone, kSub, kUp, kAverage, kPaeth };
constexpr int kFilterCount = 5;

// Big-endian, most significant byte first, as PNG stores all of its integers.
void PutU32(std::vector<uint8_t>& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

// `type` must point at four characters. The CRC covers the type and the data but not the length,
// which is why `start` is taken after the length is written.
void PutChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
  PutU32(out, static_cast<uint32_t>(data.size()));
  size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  uLong crc = crc32(0, out.data() + start, static_cast<uInt>(out.size() - start));
  PutU32(out, static_cast<uint32_t>(crc));
}

int BytesPerPixel(PngColourType type) {
  switch (type) {
    case PngColourType::kPalette:
      return 1;
    case PngColourType::kRgb:
      return 3;
    case PngColourType::kRgba:
      return 4;
  }
  return 4;
}

// Picks whichever of left, up and upLeft is nearest to left + up - upLeft, with ties going to left
// and then to up. For example, left 10, up 20 and upLeft 15 give an estimate of 15 and distances
// 5, 5 and 0, so upLeft is chosen.
uint8_t Paeth(int left, int up, int upLeft) {
  const int estimate = left + up - upLeft;
  const int toLeft = std::abs(estimate - left);
  const int toUp = std::abs(estimate - up);
  const int toUpLeft = std::abs(estimate - upLeft);
  if (toLeft <= toUp && toLeft <= toUpLeft) return static_cast<uint8_t>(left);
  if (toUp <= toUpLeft) return static_cast<uint8_t>(up);
  return static_cast<uint8_t>(upLeft);
}

// The row filtered with `filter` into `out` (which holds the row's length); `previous` is the
// row above, all zeros for the first.
void FilterRow(RowFilter filter, const uint8_t* row, const uint8_t* previous, size_t length,
               int pixelBytes, uint8_t* out) {
  for (size_t i = 0; i < length; ++i) {
    // The bytes of the first pixel have no left neighbour and use 0 for it.
    const int left = i >= static_cast<size_t>(pixelBytes) ? row[i - pixelBytes] : 0;
    const int up = previous[i];
    const int upLeft = i >= static_cast<size_t>(pixelBytes) ? previous[i - pixelBytes] : 0;
    int predicted = 0;
    switch (filter) {
      case kNone:
        break;
      case kSub:
        predicted = left;
        break;
      case kUp:
        predicted = up;
        break;
      case kAverage:
        // Integer division floors, so 3 and 4 predict 3.
        predicted = (left + up) / 2;
        break;
      case kPaeth:
        predicted = Paeth(left, up, upLeft);
        break;
    }
    // The subtraction wraps modulo 256 through the cast, and the decoder adds the prediction back
    // the same way.
    out[i] = static_cast<uint8_t>(row[i] - predicted);
  }
}

// The usual heuristic: bytes taken as signed, the smaller the sum of magnitudes the better.
uint64_t Cost(const uint8_t* filtered, size_t length) {
  uint64_t sum = 0;
  for (size_t i = 0; i < length; ++i)
    sum += static_cast<uint64_t>(std::abs(static_cast<int8_t>(filtered[i])));
  return sum;
}

std::vector<uint8_t> FilteredRows(const PngImage& image) {
  const int pixelBytes = BytesPerPixel(image.colourType);
  const size_t rowLength = static_cast<size_t>(image.width) * static_cast<size_t>(pixelBytes);
  std::vector<uint8_t> raw;
  // Each row takes one filter-type byte plus its rowLength bytes.
  raw.reserve(static_cast<size_t>(image.height) * (rowLength + 1));
  const std::vector<uint8_t> zeros(rowLength, 0);
  std::vector<uint8_t> trial(rowLength), best(rowLength);
  for (int y = 0; y < image.height; ++y) {
    const uint8_t* row = image.samples.data() + static_cast<size_t>(y) * rowLength;
    // The first row is filtered against zeros. `samples` must hold height × rowLength bytes, with
    // the rows packed tightly.
    const uint8_t* previous = y == 0 ? zeros.data() : row - rowLength;
    uint64_t bestCost = UINT64_MAX;
    RowFilter bestFilter = kNone;
    for (int f = 0; f < kFilterCount; ++f) {
      FilterRow(static_cast<RowFilter>(f), row, previous, rowLength, pixelBytes, trial.data());
      const uint64_t cost = Cost(trial.data(), rowLength);
      // The strict comparison keeps the lower-numbered filter on ties, so None wins when the costs
      // are equal.
      if (cost < bestCost) {
        bestCost = cost;
        bestFilter = static_cast<RowFilter>(f);
        // Swapping keeps the winner's bytes in `best` and reuses the old best buffer as the next
        // trial, with no copy.
        best.swap(trial);
      }
    }
    raw.push_back(bestFilter);
    raw.insert(raw.end(), best.begin(), best.end());
  }
  return raw;
}

std::vector<uint8_t> Compressed(const std::vector<uint8_t>& raw) {
  // compressBound gives the largest size compress2 can need. packedSize then comes back as the
  // number of bytes actually written.
  uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
  std::vector<uint8_t> packed(packedSize);
  if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 9) != Z_OK)
    throw std::runtime_error("the picture could not be compressed");
  packed.resize(packedSize);
  return packed;
}

std::vector<uint8_t> TransparencyChunk(const PngImage& image) {
  // Called only when transparentColour is set.
  const auto& colour = *image.transparentColour;
  if (image.colourType == PngColourType::kRgb) {
    // The RGB form of tRNS holds three 16-bit samples, so each 8-bit channel goes in the low byte
    // with a zero high byte.
    return {0, colour[0], 0, colour[1], 0, colour[2]};
  }
  // The first palette entry that matches becomes transparent. Entries before it get alpha 255, it
  // gets 0, and later entries are left out of tRNS, so they stay opaque. With no match, no chunk
  // is written.
  const auto match = std::find(image.palette.begin(), image.palette.end(), colour);
  if (match == image.palette.end()) return {};
  std::vector<uint8_t> alphas(static_cast<size_t>(match - image.palette.begin()) + 1, 255);
  alphas.back() = 0;
  return alphas;
}

}  // namespace

std::vector<uint8_t> EncodePng(const PngImage& image) {
  if (image.transparentColour && image.colourType == PngColourType::kRgba)
    throw std::invalid_argument("a transparent colour needs a picture without alpha");
  std::vector<uint8_t> header;
  PutU32(header, static_cast<uint32_t>(image.width));
  PutU32(header, static_cast<uint32_t>(image.height));
  // 8 bits per sample, deflate, adaptive filtering, no interlace.
  header.insert(header.end(), {8, static_cast<uint8_t>(image.colourType), 0, 0, 0});
  // The fixed eight-byte PNG signature.
  std::vector<uint8_t> png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  PutChunk(png, "IHDR", header);
  if (image.colourType == PngColourType::kPalette) {
    std::vector<uint8_t> entries;
    for (const auto& entry : image.palette)
      entries.insert(entries.end(), entry.begin(), entry.end());
    PutChunk(png, "PLTE", entries);
  }
  if (image.transparentColour) {
    const std::vector<uint8_t> transparency = TransparencyChunk(image);
    if (!transparency.empty()) PutChunk(png, "tRNS", transparency);
  }
  // All of the filtered rows go into a single IDAT chunk.
  PutChunk(png, "IDAT", Compressed(FilteredRows(image)));
  PutChunk(png, "IEND", {});
  return png;
}

std::vector<uint8_t> EncodePng(const Canvas& canvas) {
  // The samples, palette and transparent colour start empty.
  PngImage image{canvas.width, canvas.height, PngColourType::kRgba, {}, {}, {}};
  image.samples.reserve(canvas.pixels.size() * 4);
  for (uint32_t premultiplied : canvas.pixels) {
    const Argb pixel = Unpremultiply(premultiplied);
    // Each unpremultiplied 0xAARRGGBB pixel is reordered to PNG's R, G, B, A byte order.
    image.samples.insert(image.samples.end(),
                         {static_cast<uint8_t>(pixel >> 16), static_cast<uint8_t>(pixel >> 8),
                          static_cast<uint8_t>(pixel), static_cast<uint8_t>(pixel >> 24)});
  }
  return EncodePng(image);
}

}  // namespace vantrel::render
