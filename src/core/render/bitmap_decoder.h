#pragma once
#include <cstdint>
#include <memory>
#include <span>

#include "core/render/bitmap.h"

namespace vantrel::render {

enum BitmapTagCode : int {
  kTagDefineBits = 6,
  kTagDefineBitsLossless = 20,
  kTagDefineBitsJpeg2 = 21,
  kTagDefineBitsJpeg3 = 35,
  kTagDefineBitsLossless2 = 36,
  kTagDefineBitsJpeg4 = 90,
};

bool IsBitmapTag(int tagCode);

// A DefineBits* tag from the bytes after the character id; DefineBits takes the movie's
// JPEGTables. Throws player::SwfError for data that does not decode.
std::shared_ptr<const Bitmap> DecodeBitmapTag(int tagCode, std::span<const uint8_t> body,
                                              std::span<const uint8_t> jpegTables);
// A JPEG, PNG or GIF file. Throws player::SwfError.
std::shared_ptr<const Bitmap> DecodeImage(std::span<const uint8_t> bytes);

}  // namespace vantrel::render
