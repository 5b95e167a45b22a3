#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "core/render/text_layout.h"

namespace vantrel::render {

// The HTML of text fields: <p align>, <font face size color>, <b>, <i>, <u>, <a href target>,
// <br>, <li>, <textformat> and entities, from the base format. Malformed markup is read as the
// player reads it: unknown tags are left out, unmatched end tags are ignored, tags left open
// end with the text, and a "<" that opens no tag is text.
StyledText ParseHtmlText(std::u16string_view html, const CharFormat& base);

// The text's formats written as that HTML, one <P> per paragraph.
std::u16string ToHtmlText(const StyledText& text);

// "#RRGGBB" and "0xRRGGBB" colours; nullopt for anything else.
std::optional<uint32_t> ParseHtmlColor(std::u16string_view text);

}  // namespace vantrel::render
