// What a focused text field draws over its text: the selection in black with its characters in
// white, and the caret of an input field in its shown phase. Glyphs are square: a 10-pixel
// character is 200 twips wide, after the 40-twip gutter.
#include "core/stage_view/field_picture.h"

#include <gtest/gtest.h>

#include "../player/square_fonts.h"

namespace vantrel::render {
namespace {

constexpr Argb kBlack = 0xFF000000, kWhite = 0xFFFFFFFF;

struct Drawn {
  double x;
  Argb color;
  bool operator==(const Drawn&) const = default;
};

std::vector<Drawn> Draw(const player::TextFieldState& field) {
  player::testing::SquareFonts fonts;
  std::vector<Drawn> drawn;
  FieldPicture picture = DrawField(field, &fonts);
  for (const PlacedGlyph& glyph : picture.text->glyphs)
    drawn.push_back({glyph.matrix.translateX, glyph.color});
  return drawn;
}

TEST(FieldPicture, SelectionAndCaretShowWhileFocused) {
  player::TextFieldState field;
  field.newFormat.size = 10;
  field.bounds = {0, 0, 2000, 400, true};
  field.input = true;
  player::SetFieldText(field, u"abc");
  field.caret = field.anchor = 1;
  field.caretShown = true;
  const std::vector<Drawn> text{{40, kBlack}, {240, kBlack}, {440, kBlack}};
  EXPECT_EQ(Draw(field), text) << "without the focus";

  field.focused = true;
  std::vector<Drawn> withCaret = text;
  withCaret.push_back({240, kBlack});
  EXPECT_EQ(Draw(field), withCaret);
  field.caretShown = false;
  EXPECT_EQ(Draw(field), text) << "the caret's hidden phase";

  field.caret = 3;
  EXPECT_EQ(Draw(field),
            (std::vector<Drawn>{{240, kBlack}, {40, kBlack}, {240, kWhite}, {440, kWhite}}));
  field.selectable = false;
  EXPECT_EQ(Draw(field), text) << "a field that cannot be selected shows no selection";
}

}  // namespace
}  // namespace vantrel::render
