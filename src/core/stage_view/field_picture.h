#pragma once
#include <cstdint>
#include <memory>
#include <unordered_map>

#include "core/player/text_field.h"
#include "core/render/font_face.h"
#include "core/render/text.h"

namespace vantrel::render {

// What a text field draws, in its own space: its background and border, the area its text is
// cut to, and the glyphs of the lines scrolled into view.
struct FieldPicture {
  std::shared_ptr<const Shape> box;   // null without background and border
  std::shared_ptr<const Shape> area;  // the field's rectangle, filled
  std::shared_ptr<const StaticText> text;
};

FieldPicture DrawField(const player::TextFieldState& field, DeviceFonts* fonts);

// The pictures of the fields drawn lately, made again only when a field changed, so that an
// unchanged field draws the same steps frame after frame.
class FieldPictures {
 public:
  const FieldPicture& Of(const std::shared_ptr<player::TextFieldState>& field, DeviceFonts* fonts);
  // Forgets the fields not drawn since the last call.
  void EndFrame();

 private:
  struct Entry {
    std::weak_ptr<player::TextFieldState> field;
    uint64_t version = 0;
    FieldPicture picture;
    bool used = false;
  };
  std::unordered_map<const player::TextFieldState*, Entry> entries_;
};

}  // namespace vantrel::render
