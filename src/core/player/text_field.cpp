/*
 * Turns DefineEditText tags and script edits into a TextFieldState, converts between the engine's
 * byte strings and UTF-16 units, and lays text out on demand. Any change that can move a glyph
 * raises field.version. FieldLayout caches its layout against that counter, so code that edits
 * content, bounds or formats must raise it or it will read a stale layout. ApplyAutoSize lays out
 * first and then fits the bounds. It raises the version again only when the box really moved, so
 * the next layout uses the new box. NameFieldFont swallows SwfError from a bad font tag, while
 * ParseEditText lets it reach the caller.
 */
#include "core/player/text_field.h"

#include <algorithm>
#include <cmath>

#include "core/render/html_text.h"
#include "core/swf/swf_reader.h"
#include "core/text/utf8.h"

namespace vantrel::player {
namespace {

// SWF coordinates are in twips, 20 to a pixel, so a stored 240 becomes 12 pixels.
constexpr double kTwipsPerPixel = 20;

// The tag stores red, green, blue and alpha in that order. The result packs them as 0xAARRGGBB, so
// bytes 10 20 30 FF give 0xFF102030.
uint32_t ReadRgba(SwfReader& reader) {
  uint32_t r = reader.U8(), g = reader.U8(), b = reader.U8(), a = reader.U8();
  return (a << 24) | (r << 16) | (g << 8) | b;
}

// Fits the bounds to the text, keeping the side autoSize names.
void FitBounds(TextFieldState& field, const render::TextLayout& layout) {
  // The height follows the text for every autoSize mode, with a gutter above and below. yMin stays
  // put, so the field grows or shrinks at the bottom.
  Rect& b = field.bounds;
  b.yMax = b.yMin + layout.textHeight + 2 * render::kGutter;
  // A wrapping field keeps its width, because its lines were broken to fit that width. Only the
  // height is fitted.
  if (field.wordWrap) return;
  double width = layout.textWidth + 2 * render::kGutter;
  switch (field.autoSize) {
    case AutoSize::Left:
      b.xMax = b.xMin + width;
      break;
    case AutoSize::Right:
      b.xMin = b.xMax - width;
      break;
    case AutoSize::Center: {
      // Center keeps the midpoint: bounds 0..400 with a fitted width of 200 become 100..300.
      double centre = (b.xMin + b.xMax) / 2;
      b.xMin = centre - width / 2;
      b.xMax = centre + width / 2;
      break;
    }
    case AutoSize::None:
      break;
  }
}

}  // namespace

// From SWF 6 the text is UTF-8 and is decoded. Before that, each byte becomes one unit of the same
// value, so byte 0xE9 is U+00E9 and is not read as UTF-8.
std::u16string ToUnits16(std::string_view text, int swfVersion) {
  if (swfVersion >= 6) return DecodeUtf8Units(text);
  std::u16string units;
  for (char c : text) units += static_cast<char16_t>(static_cast<uint8_t>(c));
  return units;
}

std::string FromUnits16(std::u16string_view text, int swfVersion) {
  if (swfVersion >= 6) return EncodeUtf8Units(text);
  std::string bytes;
  // Before SWF 6, a unit above 0xFF has no byte and becomes '?'. A round trip through ToUnits16
  // keeps only text whose units are all below 0x100.
  for (char16_t c : text) bytes += static_cast<char>(c < 0x100 ? c : '?');
  return bytes;
}

std::string FieldText(const TextFieldState& field, int swfVersion) {
  return FromUnits16(field.content.text, swfVersion);
}

void SetFieldText(TextFieldState& field, std::u16string text) {
  // Earlier runs and their formats are dropped, so the whole new text takes newFormat. The version
  // bump invalidates the cached layout.
  field.content = {};
  field.content.Append(text, field.newFormat);
  ++field.version;
}

std::shared_ptr<const render::TextLayout> FieldLayout(const TextFieldState& field,
                                                      render::DeviceFonts* fonts) {
  // layoutVersion starts at its maximum while version starts at 0, so the first call always lays
  // out. After that the cache is trusted until the version moves, whatever changed.
  if (field.layout && field.layoutVersion == field.version) return field.layout;
  render::LayoutBox box;
  // The layout box is the current bounds in twips. A bounds change that skips the version bump
  // keeps the old line breaks.
  box.width = field.bounds.xMax - field.bounds.xMin;
  box.height = field.bounds.yMax - field.bounds.yMin;
  box.wordWrap = field.wordWrap;
  box.password = field.password;
  // With null fonts, every format resolves to null.
  render::FontResolver resolve = [fonts](const render::CharFormat& format) {
    return fonts ? fonts->Find(format.font, format.bold, format.italic) : nullptr;
  };
  field.layout =
      std::make_shared<const render::TextLayout>(render::LayOutText(field.content, box, resolve));
  field.layoutVersion = field.version;
  return field.layout;
}

// Uses the layout for the current bounds and then refits them. Only a real change to xMin, xMax or
// yMax bumps the version, because FitBounds never moves yMin. Without the comparison, every call
// would throw away the layout it had just made.
void ApplyAutoSize(TextFieldState& field, render::DeviceFonts* fonts) {
  if (field.autoSize == AutoSize::None) return;
  Rect before = field.bounds;
  FitBounds(field, *FieldLayout(field, fonts));
  if (before.xMin != field.bounds.xMin || before.xMax != field.bounds.xMax ||
      before.yMax != field.bounds.yMax)
    ++field.version;
}

bool RestrictAllows(std::u16string_view pattern, char16_t c) {
  if (pattern.empty()) return true;
  // A pattern that starts by taking out allows everything else.
  bool allowed = pattern[0] == u'^';
  // including flips at each '^', and the last item that matches decides. In "A-Z^Q" the letter Q
  // is first allowed, then taken out. In "^0-9" a digit ends false and any other character keeps
  // the initial true.
  bool including = true;
  for (size_t i = 0; i < pattern.size(); ++i) {
    char16_t first = pattern[i];
    if (first == u'^') {
      including = !including;
      continue;
    }
    // A backslash makes the next character literal, so "\-" and "\^" match themselves. A backslash
    // at the very end stays a plain backslash.
    if (first == u'\\' && i + 1 < pattern.size()) first = pattern[++i];
    char16_t last = first;
    // A range needs two more characters. A trailing "a-" is the single letter a, and the '-' is
    // matched alone on the next pass.
    if (i + 2 < pattern.size() && pattern[i + 1] == u'-') {
      last = pattern[i + 2];
      // An escaped range end such as "a-\z" skips the backslash too, so i advances by three in
      // all.
      if (last == u'\\' && i + 3 < pattern.size()) {
        last = pattern[i + 3];
        ++i;
      }
      i += 2;
    }
    if (c >= first && c <= last) allowed = including;
  }
  return allowed;
}

void NameFieldFont(const Movie& movie, TextFieldState& field) {
  auto tag = movie.definitions.find(field.fontId);
  // Only these two font tag codes carry the name read below. Any other code, or an id with no tag,
  // leaves the field as it was.
  constexpr int kDefineFont2 = 48, kDefineFont3 = 75;
  if (tag == movie.definitions.end() ||
      (tag->second.code != kDefineFont2 && tag->second.code != kDefineFont3))
    return;
  std::string name;
  uint8_t flags = 0;
  try {
    SwfReader reader(tag->second.body);
    // The body is read as a flags byte, one skipped byte, then a name whose length is given by a
    // one-byte count. A body too short for these throws, and the field keeps its formats.
    flags = reader.U8();
    reader.U8();
    auto bytes = reader.Bytes(reader.U8());
    name.assign(bytes.begin(), bytes.end());
  } catch (const SwfError&) {
    return;
  }
  while (!name.empty() && name.back() == '\0') name.pop_back();
  auto apply = [&](render::CharFormat& format) {
    if (!name.empty()) format.font = name;
    // Bold and italic are both assigned in every case, so a clear bit clears that style rather
    // than leaving it alone.
    format.bold = flags & 0x01;
    format.italic = flags & 0x02;
  };
  apply(field.newFormat);
  // The styles cover the existing text as well as newFormat.
  field.content.Apply(0, field.content.text.size(), apply);
  ++field.version;
}

void ResizeTextField(TextFieldState& field, bool horizontal, double pixels) {
  // Negative sizes clamp to 0. 12.5 pixels becomes 250 twips, rounded to whole twips. Only xMax or
  // yMax moves, so the top-left corner stays fixed.
  double twips = std::round(std::max(0.0, pixels) * kTwipsPerPixel);
  if (horizontal)
    field.bounds.xMax = field.bounds.xMin + twips;
  else
    field.bounds.yMax = field.bounds.yMin + twips;
  ++field.version;
}

TextFieldState ParseEditText(std::span<const uint8_t> body, int swfVersion) {
  SwfReader reader(body);
  TextFieldState field;
  field.bounds = ReadRect(reader);
  // Two flag bytes, high bit first, say which optional fields follow. The reads below must stay in
  // the tag's order, or every later field is misread.
  uint8_t first = reader.U8(), second = reader.U8();
  bool hasText = first & 0x80;
  field.wordWrap = first & 0x40;
  field.multiline = first & 0x20;
  field.password = first & 0x10;
  // A set 0x08 bit makes the field not editable.
  field.input = !(first & 0x08);
  bool hasColor = first & 0x04, hasMaxLength = first & 0x02, hasFont = first & 0x01;
  bool hasFontClass = second & 0x80;
  // The tag has one autosize bit, and it maps to Left. Center and Right are never set here.
  if (second & 0x40) field.autoSize = AutoSize::Left;
  bool hasLayout = second & 0x20;
  field.selectable = !(second & 0x10);
  // One bit turns on both the border and the background.
  field.border = field.background = second & 0x08;
  field.html = second & 0x02;
  field.embedFonts = second & 0x01;
  render::CharFormat& format = field.newFormat;
  if (hasFont) field.fontId = reader.U16();
  // The font class name is read only to step past it.
  if (hasFontClass) reader.CString();
  // The height is present when either font form is. 240 twips give a size of 12.
  if (hasFont || hasFontClass) format.size = reader.U16() / kTwipsPerPixel;
  if (hasColor) format.color = ReadRgba(reader);
  if (hasMaxLength) field.maxChars = reader.U16();
  if (hasLayout) {
    uint8_t align = reader.U8();
    format.align = align == 1   ? render::TextAlign::Right
                   : align == 2 ? render::TextAlign::Center
                   : align == 3 ? render::TextAlign::Justify
                                : render::TextAlign::Left;
    format.leftMargin = reader.U16() / kTwipsPerPixel;
    format.rightMargin = reader.U16() / kTwipsPerPixel;
    format.indent = reader.U16() / kTwipsPerPixel;
    // Leading is signed, so the U16 is reinterpreted: 0xFFEC is -20 twips, or -1 pixel.
    format.leading = static_cast<int16_t>(reader.U16()) / kTwipsPerPixel;
  }
  // The variable name is read for every field. An empty one binds nothing.
  field.variable = reader.CString();
  if (hasText) {
    std::u16string text = ToUnits16(reader.CString(), swfVersion);
    // HTML text is parsed into runs that start from the new-text format, and the version is not
    // raised. Plain text goes through SetFieldText, which raises it.
    if (field.html)
      field.content = render::ParseHtmlText(text, format);
    else
      SetFieldText(field, std::move(text));
  }
  return field;
}

}  // namespace vantrel::player
