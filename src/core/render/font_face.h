#pragma once
#include <memory>
#include <string_view>

#include "core/render/shape.h"

namespace vantrel::render {

// Glyph outlines lie in an em square of this many units, y downward and the baseline at 0, as
// the glyphs of SWF fonts do.
constexpr double kEmUnits = 1024;

struct Glyph {
  std::shared_ptr<const Shape> outline;  // null for a glyph that draws nothing (a space)
  double advance = 0;                    // em units
};

// One font, its metrics and its glyphs.
class FontFace {
 public:
  virtual ~FontFace() = default;
  virtual double Ascent() const = 0;  // em units above the baseline
  virtual double Descent() const = 0;
  virtual double Leading() const { return 0; }
  // Null when the font has no glyph for the character.
  virtual const Glyph* GlyphFor(char16_t code) = 0;
};

// The fonts of the machine, by family name, for text fields that do not embed theirs.
class DeviceFonts {
 public:
  virtual ~DeviceFonts() = default;
  // The family, or the machine's fallback for it; null only when the machine has no font at all.
  // "_sans", "_serif" and "_typewriter" name the machine's usual sans-serif, serif and
  // fixed-width fonts.
  virtual std::shared_ptr<FontFace> Find(std::string_view family, bool bold, bool italic) = 0;
};

}  // namespace vantrel::render
