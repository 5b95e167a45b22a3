/*
 * Decodes font glyph tables, static text records and button state records. ParseFont reads the
 * first font tag's layout, whose table size comes from its first offset, or the later layout with
 * a name, a glyph count and optional wide offsets. Both layouts pass their offsets to ReadGlyphs,
 * which parses each glyph with ParseGlyph. ParseStaticText resolves fonts through the given map
 * and places glyphs by a running pen and advances. ParseButtonState keeps the records whose flags
 * match the state and orders them by depth.
 */
#include "core/render/text.h"

#include <algorithm>

#include "core/render/shape_parser.h"
#include "core/swf/geometry.h"
#include "core/swf/swf_reader.h"

namespace vantrel::render {
namespace {

using player::SwfError;
using player::SwfReader;

// Glyph shapes lie between offsets counted from the start of the offset table.
Font ReadGlyphs(std::span<const uint8_t> table, const std::vector<size_t>& offsets, size_t end) {
  Font font;
  // Each glyph spans from its offset to the next one, and the last to end; offsets 4 and 20 with
  // end 35 give glyphs at 4..20 and 20..35.
  for (size_t i = 0; i < offsets.size(); ++i) {
    size_t from = offsets[i];
    size_t to = i + 1 < offsets.size() ? offsets[i + 1] : end;
    if (from > to || to > table.size()) throw SwfError{"a font glyph lies outside its tag"};
    font.glyphs.push_back(
        std::make_shared<const Shape>(ParseGlyph(table.subspan(from, to - from))));
  }
  return font;
}

Font ParseFirstFont(std::span<const uint8_t> body) {
  SwfReader reader(body);
  if (body.empty()) return {};
  // The first offset also tells how many there are.
  std::vector<size_t> offsets{reader.U16()};
  // Offsets are 16 bits each and the first glyph starts right after the table, so a first offset
  // of 6 means three entries.
  for (size_t i = 1; i < offsets[0] / 2; ++i) offsets.push_back(reader.U16());
  return ReadGlyphs(body, offsets, body.size());
}

Font ParseLaterFont(int tagCode, std::span<const uint8_t> body) {
  SwfReader reader(body);
  uint8_t flags = reader.U8();
  // Flag bit 0x08 selects 32-bit offsets for the glyphs and the code table.
  bool wideOffsets = flags & 0x08;
  // One byte is passed over, then a name preceded by its length byte.
  reader.U8();
  reader.Skip(reader.U8());
  size_t count = reader.U16();
  // Offsets count from the start of the offset table, so the table is sliced from here.
  size_t tableStart = reader.Pos();
  std::vector<size_t> offsets;
  for (size_t i = 0; i < count; ++i) offsets.push_back(wideOffsets ? reader.U32() : reader.U16());
  // The code-table offset marks where the last glyph ends; with no glyphs it is not read.
  size_t codeTable = count > 0 ? (wideOffsets ? reader.U32() : reader.U16()) : 0;
  Font font = ReadGlyphs(body.subspan(tableStart), offsets, codeTable);
  // Glyph heights are divided by unitsPerEm, so this tag's glyphs use a larger divisor than the
  // default.
  if (tagCode == kTagDefineFont3) font.unitsPerEm = 20480;
  return font;
}

}  // namespace

Font ParseFont(int tagCode, std::span<const uint8_t> body) {
  return tagCode == kTagDefineFont ? ParseFirstFont(body) : ParseLaterFont(tagCode, body);
}

StaticText ParseStaticText(int tagCode, std::span<const uint8_t> body,
                           const std::unordered_map<int, std::shared_ptr<const Font>>& fonts) {
  SwfReader reader(body);
  StaticText text;
  text.bounds = player::ReadRect(reader);
  Matrix matrix = player::ReadMatrix(reader);
  int glyphBits = reader.U8();
  int advanceBits = reader.U8();
  const Font* font = nullptr;
  Argb color = 0xFF000000;
  double x = 0, y = 0, height = 0;
  // Each record starts with a flags byte, and 0 ends the text. Font, colour, position and height
  // persist between records until changed.
  while (true) {
    uint8_t flags = reader.U8();
    if (flags == 0) break;
    if (flags & 0x08) {
      auto found = fonts.find(reader.U16());
      font = found == fonts.end() ? nullptr : found->second.get();
    }
    if (flags & 0x04) {
      uint32_t r = reader.U8(), g = reader.U8(), b = reader.U8();
      // Only the second text tag stores alpha; otherwise the colour is opaque.
      uint32_t a = tagCode == kTagDefineText2 ? reader.U8() : 0xFF;
      color = (a << 24) | (r << 16) | (g << 8) | b;
    }
    if (flags & 0x01) x = reader.S16();
    if (flags & 0x02) y = reader.S16();
    // Height is present whenever a font is named, since the same 0x08 flag covers both.
    if (flags & 0x08) height = reader.U16();
    int count = reader.U8();
    for (int i = 0; i < count; ++i) {
      // Glyphs from an unknown font, or with an index past the font's glyphs, are skipped but
      // still advance x.
      size_t glyph = reader.UBits(glyphBits);
      int advance = reader.SBits(advanceBits);
      if (font && glyph < font->glyphs.size()) {
        // Scales glyph units to the text height; height 240 with unitsPerEm 1024 gives about
        // 0.234. The glyph is then placed at the pen and combined with the text matrix.
        double scale = height / font->unitsPerEm;
        Matrix place{scale, scale, 0, 0, x, y};
        text.glyphs.push_back({font->glyphs[glyph], player::Multiply(matrix, place), color});
      }
      x += advance;
    }
    // Glyph entries are bit-packed, so the next record starts on a byte boundary.
    reader.AlignByte();
  }
  return text;
}

// state is a bit mask; a record joins the result if any of its flag bits overlap it.
std::vector<ButtonPart> ParseButtonState(int tagCode, std::span<const uint8_t> body, int state) {
  SwfReader reader(body);
  bool second = tagCode == kTagDefineButton2;
  // The second button tag starts with a byte and a 16-bit value that are skipped.
  if (second) {
    reader.U8();
    reader.U16();
  }
  std::vector<ButtonPart> parts;
  while (true) {
    uint8_t flags = reader.U8();
    if (flags == 0) break;
    ButtonPart part;
    part.characterId = reader.U16();
    part.depth = reader.U16();
    part.matrix = player::ReadMatrix(reader);
    // Only the second form has a colour transform per record, read with alpha.
    if (second) part.colors = player::ReadColorTransform(reader, true);
    if (flags & state) parts.push_back(part);
    // Filters and blend modes come in records of many sizes; later records are not read.
    if (second && (flags & 0x30)) break;
  }
  // The stable sort keeps records of equal depth in file order.
  std::stable_sort(parts.begin(), parts.end(),
                   [](const ButtonPart& a, const ButtonPart& b) { return a.depth < b.depth; });
  return parts;
}

}  // namespace vantrel::render
