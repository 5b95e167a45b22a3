// Text fields from outside input: the first byte picks DefineEditText or the HTML of htmlText
// (then also written back and laid out), the rest is the tag body or the markup.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "core/player/engine.h"
#include "core/player/text_field.h"
#include "core/render/html_text.h"
#include "core/render/text_layout.h"

namespace {

using namespace vantrel;

// Glyphs half an em wide, so that layout breaks lines.
class HalfEmFace : public render::FontFace {
 public:
  double Ascent() const override { return 800; }
  double Descent() const override { return 224; }
  const render::Glyph* GlyphFor(char16_t) override { return &glyph_; }

 private:
  render::Glyph glyph_{nullptr, render::kEmUnits / 2};
};

void LayOut(const render::StyledText& text) {
  auto face = std::make_shared<HalfEmFace>();
  render::LayoutBox box;
  box.width = 1000;
  box.height = 600;
  box.wordWrap = true;
  render::TextLayout layout =
      render::LayOutText(text, box, [face](const render::CharFormat&) { return face; });
  render::MaxScroll(layout, box.height);
  render::MaxHScroll(layout, box.width);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::span<const uint8_t> body(data + 1, size - 1);
  if (data[0] & 1) {
    try {
      player::TextFieldState field = player::ParseEditText(body, 8);
      LayOut(field.content);
    } catch (const player::SwfError&) {
    }
    return 0;
  }
  std::u16string html(body.begin(), body.end());
  render::StyledText text = render::ParseHtmlText(html, render::CharFormat{});
  render::ParseHtmlText(render::ToHtmlText(text), render::CharFormat{});
  LayOut(text);
  for (char16_t c : html) player::RestrictAllows(html, c);
  return 0;
}
