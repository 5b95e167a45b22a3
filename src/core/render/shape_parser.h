#pragma once
#include <span>

#include "core/render/shape.h"

namespace vantrel::render {

// Tag codes of the definitions the renderer decodes.
enum ShapeTagCode : int {
  kTagDefineShape = 2,
  kTagDefineShape2 = 22,
  kTagDefineShape3 = 32,
  kTagDefineShape4 = 83,
  kTagDefineMorphShape = 46,
  kTagDefineMorphShape2 = 84,
};

// The start and end shapes of a morph; their paths and styles correspond one to one.
struct MorphShape {
  Shape start, end;
};

// DefineShape 1 to 4 from the bytes after the character id. Throws player::SwfError.
Shape ParseShape(int tagCode, std::span<const uint8_t> body);
MorphShape ParseMorphShape(int tagCode, std::span<const uint8_t> body);
// A font glyph: records without style arrays; its one fill style is style 1.
Shape ParseGlyph(std::span<const uint8_t> body);

// The morph's shape at ratio 0..65535.
Shape MorphAt(const MorphShape& morph, int ratio);

}  // namespace vantrel::render
