// Bitmap and JPEG files from anywhere: any bytes either read or fail with the one failure type,
// and what reads has as many pixels as its size says.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/failure.h"
#include "core/image/bmp_codec.h"
#include "core/image/jpeg_codec.h"

namespace {

void Check(const vantrel::image::Raster& raster) {
  if (raster.pixels.size() !=
      static_cast<size_t>(raster.width) * static_cast<size_t>(raster.height))
    std::abort();
}

}  // namespace

// The first byte picks the reader, whose magic is put before the rest, so that the runs reach
// past the magic checks.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const bool bitmap = data[0] % 2 == 0;
  std::vector<std::uint8_t> file =
      bitmap ? std::vector<std::uint8_t>{'B', 'M'} : std::vector<std::uint8_t>{0xFF, 0xD8, 0xFF};
  file.insert(file.end(), data + 1, data + size);
  try {
    Check(bitmap ? vantrel::image::ReadBmp(file) : vantrel::image::ReadJpeg(file));
  } catch (const vantrel::Failure&) {
  }
  return 0;
}
