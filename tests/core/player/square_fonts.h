#pragma once
// Device fonts for tests whose glyphs are all one em wide, so that sizes and places follow from
// the layout rules alone.
#include <memory>

#include "core/render/font_face.h"

namespace vantrel::player::testing {

class SquareFonts : public render::DeviceFonts {
  class Face : public render::FontFace {
   public:
    double Ascent() const override { return 800; }
    double Descent() const override { return 224; }
    const render::Glyph* GlyphFor(char16_t) override { return &glyph_; }

   private:
    render::Glyph glyph_{std::make_shared<render::Shape>(), render::kEmUnits};
  };

 public:
  std::shared_ptr<render::FontFace> Find(std::string_view, bool, bool) override { return face_; }

 private:
  std::shared_ptr<render::FontFace> face_ = std::make_shared<Face>();
};

}  // namespace vantrel::player::testing
