#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "core/render/text_layout.h"
#include "core/swf/movie.h"

namespace vantrel::player {

enum class AutoSize : uint8_t { None, Left, Center, Right };

// A text field: DefineEditText placed by the timeline, or createTextField.
struct TextFieldState {
  render::StyledText content;
  render::CharFormat newFormat;  // what new text gets (setNewTextFormat)
  Rect bounds;                   // twips, in the field's own space
  bool html = false;
  bool border = false, background = false;
  uint32_t borderColor = 0x000000, backgroundColor = 0xFFFFFF;
  bool wordWrap = false, multiline = false, password = false;
  bool selectable = true, input = false, embedFonts = false;
  int fontId = -1;   // DefineEditText's font: its name names the device font
  int maxChars = 0;  // 0: no limit
  std::string restrict;
  bool hasRestrict = false;
  std::string variable;  // the variable the field shows and, for input, sets
  AutoSize autoSize = AutoSize::None;
  int scroll = 1;
  int hscroll = 0;  // pixels
  // Editing: the caret and the other end of the selection, in characters; drawn while the field
  // has the focus, the caret only in an input field and in the shown phase of its blink.
  size_t caret = 0, anchor = 0;
  bool focused = false;
  bool caretShown = false;
  uint64_t version = 0;  // raised by every change that may move a glyph

  // The laid-out text for this version, made on demand.
  mutable std::shared_ptr<const render::TextLayout> layout;
  mutable uint64_t layoutVersion = ~0ull;
};

// The field's text as the engine stores strings (UTF-8 from SWF 6, bytes before).
std::string FieldText(const TextFieldState& field, int swfVersion);
std::u16string ToUnits16(std::string_view text, int swfVersion);
std::string FromUnits16(std::u16string_view text, int swfVersion);

// Replaces the text, every character in the new-text format.
void SetFieldText(TextFieldState& field, std::u16string text);

// Lays the field out with the device fonts (null: no glyphs, boxes only), keeps the result for
// the field's version and applies autoSize to its bounds.
std::shared_ptr<const render::TextLayout> FieldLayout(const TextFieldState& field,
                                                      render::DeviceFonts* fonts);
void ApplyAutoSize(TextFieldState& field, render::DeviceFonts* fonts);
// _width and _height of a text field size its box, not its scale.
void ResizeTextField(TextFieldState& field, bool horizontal, double pixels);

constexpr int kTagDefineEditText = 37;

// Whether typing may enter the character under a `restrict` pattern: the characters and ranges
// ("A-Z") it lists, those after a "^" taken out (a second "^" lists again), "\\" making the
// next character plain. An empty pattern allows everything.
bool RestrictAllows(std::u16string_view pattern, char16_t c);

// The device font the field's font tag names (DefineFont2 and DefineFont3 carry names and
// styles), as its new-text format and the format of its text.
void NameFieldFont(const Movie& movie, TextFieldState& field);

// DefineEditText, from the bytes after the character id. Throws SwfError.
TextFieldState ParseEditText(std::span<const uint8_t> body, int swfVersion);

}  // namespace vantrel::player
