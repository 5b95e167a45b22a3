#include "core/render/png_writer.h"

#include <zlib.h>

#include <stdexcept>
#include <string>

#include "core/render/color.h"

namespace vantrel::render {
namespace {

void PutU32(std::vector<uint8_t>& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

void PutChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
  PutU32(out, static_cast<uint32_t>(data.size()));
  size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  uLong crc = crc32(0, out.data() + start, static_cast<uInt>(out.size() - start));
  PutU32(out, static_cast<uint32_t>(crc));
}

}  // namespace

std::vector<uint8_t> EncodePng(const Canvas& canvas) {
  std::vector<uint8_t> raw;
  raw.reserve(static_cast<size_t>(canvas.height) * (static_cast<size_t>(canvas.width) * 4 + 1));
  for (int y = 0; y < canvas.height; ++y) {
    raw.push_back(0);  // no filter
    for (int x = 0; x < canvas.width; ++x) {
      Argb pixel = Unpremultiply(canvas.pixels[static_cast<size_t>(y) * canvas.width + x]);
      raw.push_back(static_cast<uint8_t>(pixel >> 16));
      raw.push_back(static_cast<uint8_t>(pixel >> 8));
      raw.push_back(static_cast<uint8_t>(pixel));
      raw.push_back(static_cast<uint8_t>(pixel >> 24));
    }
  }
  uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
  std::vector<uint8_t> packed(packedSize);
  if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 6) != Z_OK)
    throw std::runtime_error("the picture could not be compressed");
  packed.resize(packedSize);

  std::vector<uint8_t> header;
  PutU32(header, static_cast<uint32_t>(canvas.width));
  PutU32(header, static_cast<uint32_t>(canvas.height));
  header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, no filter, no interlace
  std::vector<uint8_t> png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  PutChunk(png, "IHDR", header);
  PutChunk(png, "IDAT", packed);
  PutChunk(png, "IEND", {});
  return png;
}

}  // namespace vantrel::render
