// The renderer's readers of shape, morph, bitmap, font, text and button tags: the first byte
// picks the tag, the rest is its body; shapes are also drawn.
#include <cstddef>
#include <cstdint>
#include <span>

#include "core/player/engine.h"
#include "core/render/bitmap_decoder.h"
#include "core/render/shape_painter.h"
#include "core/render/shape_parser.h"
#include "core/render/text.h"

namespace {

using namespace vantrel::render;

// The 19 codes are picked by the first input byte modulo the table's size, so any byte selects a
// valid tag and all of them are reachable.
constexpr int kCodes[] = {
    kTagDefineShape,      kTagDefineShape2,      kTagDefineShape3,       kTagDefineShape4,
    kTagDefineMorphShape, kTagDefineMorphShape2, kTagDefineBits,         kTagDefineBitsJpeg2,
    kTagDefineBitsJpeg3,  kTagDefineBitsJpeg4,   kTagDefineBitsLossless, kTagDefineBitsLossless2,
    kTagDefineFont,       kTagDefineFont2,       kTagDefineFont3,        kTagDefineText,
    kTagDefineText2,      kTagDefineButton,      kTagDefineButton2};

// Each parsed shape is painted onto a 48 by 48 canvas, with the canvas's whole area as the target,
// so the painting code runs on fuzzed geometry as well as the parser.
void Draw(const Shape& shape) {
  Canvas canvas;
  canvas.Resize(48, 48);
  Matrix toDevice{0.05, 0.05, 0.01, 0, 8, 8};
  ShapePainter painter;
  painter.Draw(shape, toDevice, {}, nullptr, ShapeOptions{},
               Target{&canvas, nullptr, nullptr, canvas.Area()});
}

void Read(int code, std::span<const uint8_t> body) {
  switch (code) {
    case kTagDefineShape:
    case kTagDefineShape2:
    case kTagDefineShape3:
    case kTagDefineShape4:
      Draw(ParseShape(code, body));
      return;
    case kTagDefineMorphShape:
    case kTagDefineMorphShape2:
      // A morph shape is reduced through MorphAt at 30000 to an ordinary shape, which is then
      // drawn like the others.
      Draw(MorphAt(ParseMorphShape(code, body), 30000));
      return;
    case kTagDefineFont:
    case kTagDefineFont2:
    case kTagDefineFont3:
      ParseFont(code, body);
      return;
    case kTagDefineText:
    case kTagDefineText2:
      ParseStaticText(code, body, {});
      return;
    case kTagDefineButton:
    case kTagDefineButton2:
      ParseButtonState(code, body, 0x0F);
      return;
    // The default branch takes the six bitmap codes left in the table: DefineBits, the three JPEG
    // variants and the two lossless ones.
    default:
      DecodeBitmapTag(code, body, {});
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  int code = kCodes[data[0] % std::size(kCodes)];
  try {
    // Only SwfError is caught, so any other exception escaping a reader counts as a defect.
    Read(code, std::span<const uint8_t>(data + 1, size - 1));
  } catch (const vantrel::player::SwfError&) {
  }
  return 0;
}
