#pragma once
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

#include "core/render/shape.h"

namespace vantrel::render {

enum TextTagCode : int {
  kTagDefineButton = 7,
  kTagDefineButton2 = 34,
  kTagDefineFont = 10,
  kTagDefineText = 11,
  kTagDefineFont2 = 48,
  kTagDefineText2 = 33,
  kTagDefineFont3 = 75,
};

struct Font {
  std::vector<std::shared_ptr<const Shape>> glyphs;
  double unitsPerEm = 1024;  // DefineFont3 draws its glyphs twenty times finer
};

// One glyph of a static text: its outline, where it stands and its colour.
struct PlacedGlyph {
  std::shared_ptr<const Shape> glyph;
  Matrix matrix;  // glyph space to the text's space
  Argb color = 0xFF000000;
};

// What a button shows in one of its states: characters by depth.
struct ButtonPart {
  int characterId = 0;
  int depth = 0;
  Matrix matrix;
  player::ColorTransform colors;
};

struct StaticText {
  Rect bounds;
  std::vector<PlacedGlyph> glyphs;
};

// DefineFont, DefineFont2 and DefineFont3 from the bytes after the font id. Throws
// player::SwfError.
Font ParseFont(int tagCode, std::span<const uint8_t> body);

// DefineText and DefineText2 from the bytes after the character id; fonts by id. Glyphs of
// fonts that are missing are left out.
StaticText ParseStaticText(int tagCode, std::span<const uint8_t> body,
                           const std::unordered_map<int, std::shared_ptr<const Font>>& fonts);

// The records of DefineButton and DefineButton2 in one state (the record flag: 1 up, 2 over,
// 4 down, 8 hit), from the bytes after the button id, in depth order. Throws player::SwfError.
std::vector<ButtonPart> ParseButtonState(int tagCode, std::span<const uint8_t> body, int state);

}  // namespace vantrel::render
