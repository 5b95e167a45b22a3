#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "core/player/text_field.h"
#include "core/render/text_layout.h"

namespace vantrel::player {

// What a field's user does to its text, apart from any movie: the selection, the caret's moves
// over the laid-out lines, typing and deleting under the field's rules. Indexes count UTF-16
// units, as the text's do.

size_t SelectionBegin(const TextFieldState& field);
size_t SelectionEnd(const TextFieldState& field);
// Both ends are kept within the text.
void SetSelection(TextFieldState& field, size_t anchor, size_t caret);
void SelectAll(TextFieldState& field);
// What Ctrl+C and Ctrl+X take: nothing from a password field.
std::u16string SelectedText(const TextFieldState& field);

// Puts typed or pasted text in the place of the selection, as the field allows: only the
// characters the restrict pattern (empty: none) lets in, line breaks only in a multiline field
// (a single line takes what comes before the first), no more characters than maxChars. The
// caret follows the text put in. False when the text did not change.
bool InsertText(TextFieldState& field, std::u16string_view text, std::u16string_view restrict);
// Backspace and Delete: the selection, else the character before or after the caret.
bool DeleteBackward(TextFieldState& field);
bool DeleteForward(TextFieldState& field);

enum class CaretMove { Left, Right, Up, Down, LineStart, LineEnd, TextStart, TextEnd };
// Moves the caret; extend keeps the selection's other end (Shift), else the selection collapses.
// Left and Right without extend collapse a selection to its own start or end.
void MoveCaret(TextFieldState& field, const render::TextLayout& layout, CaretMove move,
               bool extend);

// The character index nearest to a point of the field's own space (twips), with its scroll.
size_t IndexAtPoint(const TextFieldState& field, const render::TextLayout& layout, double x,
                    double y);
// The word around the index, or the one character there when it is no word's.
void SelectWordAt(TextFieldState& field, size_t index);

// The line (from 0) and the x (twips from the field's left, before scrolling) of a caret.
struct CaretPlace {
  size_t line = 0;
  double x = 0;
};
CaretPlace PlaceOfIndex(const render::TextLayout& layout, size_t index);

// Scrolls so that the caret is in view; true when scroll or hscroll changed.
bool ScrollToCaret(TextFieldState& field, const render::TextLayout& layout);

}  // namespace vantrel::player
