/*
 * Decodes JPEG files through the renderer's image decoder into opaque rasters, and encodes rasters
 * with the stb_image_write JPEG encoder into a byte vector. Reading checks the start-of-image
 * marker itself and turns any SwfError from the decoder into the single Failure message. Writing
 * drops alpha, packs each pixel as R, G, B bytes, and lets the encoder stream its output through
 * AppendTo.
 */
#include "core/image/jpeg_codec.h"

#include <algorithm>

#include "core/failure.h"
#include "core/player/engine.h"
#include "core/render/bitmap_decoder.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#define STBI_WRITE_NO_STDIO
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wunused-function"
#pragma clang diagnostic ignored "-Wmissing-field-initializers"
#elif defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#endif
#include <stb_image_write.h>
#if defined(__clang__)
#pragma clang diagnostic pop
#elif defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace vantrel::image {
namespace {

constexpr char kNotValid[] = "JPEG image is not valid";

// The encoder's output callback: `context` is the output vector, and each chunk is appended in the
// order the encoder emits it.
void AppendTo(void* context, void* data, int size) {
  auto* out = static_cast<std::vector<uint8_t>*>(context);
  const auto* bytes = static_cast<const uint8_t*>(data);
  out->insert(out->end(), bytes, bytes + size);
}

}  // namespace

Raster ReadJpeg(std::span<const uint8_t> file) {
  // FF D8 begins a JPEG, and the next marker begins with FF again; anything else is refused before
  // it reaches the decoder.
  if (file.size() < 3 || file[0] != 0xFF || file[1] != 0xD8 || file[2] != 0xFF)
    throw Failure(kNotValid);
  std::shared_ptr<const render::Bitmap> bitmap;
  try {
    bitmap = render::DecodeImage(file);
  } catch (const player::SwfError&) {
    throw Failure(kNotValid);
  }
  Raster raster(bitmap->width, bitmap->height, PixelFormat::kRgb24);
  // The top byte is forced to 0xFF so that the picture counts as opaque, whatever the decoder put
  // there.
  for (size_t i = 0; i < raster.pixels.size(); ++i)
    raster.pixels[i] = bitmap->pixels[i] | 0xFF000000u;
  return raster;
}

int JpegQualityOf(int32_t requested) {
  // Only the low byte of the request counts: -1 becomes 255 and then 100, and 256 becomes 0 and
  // then 1.
  return std::clamp(static_cast<int>(static_cast<uint8_t>(requested)), 1, 100);
}

std::vector<uint8_t> WriteJpeg(const Raster& raster, int quality) {
  if (raster.width <= 0 || raster.height <= 0) throw Failure("An empty picture has no JPEG form");
  std::vector<uint8_t> rgb;
  rgb.reserve(raster.pixels.size() * 3);
  // Alpha is dropped: each 0xAARRGGBB pixel gives its red, green and blue bytes in that order,
  // matching 3 components.
  for (uint32_t pixel : raster.pixels) {
    rgb.insert(rgb.end(), {static_cast<uint8_t>(pixel >> 16), static_cast<uint8_t>(pixel >> 8),
                           static_cast<uint8_t>(pixel)});
  }
  std::vector<uint8_t> out;
  if (!stbi_write_jpg_to_func(AppendTo, &out, raster.width, raster.height, 3, rgb.data(),
                              std::clamp(quality, 1, 100))) {
    throw Failure("The picture could not be compressed");
  }
  return out;
}

}  // namespace vantrel::image
