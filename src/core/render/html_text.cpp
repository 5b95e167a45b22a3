/*
 * Converts between the HTML subset that text fields use and StyledText. HtmlReader reads the
 * markup in one pass and keeps a stack of (tag name, CharFormat) pairs. Each character is appended
 * in the format on top of the stack. An opening tag pushes a changed copy of the top format, and
 * an end tag cuts the stack back to its match. Paragraph ends and breaks become '\r', and
 * ParseHtmlText then drops the final one. ToHtmlText goes the other way: it writes each
 * '\r'-separated paragraph as a P or LI element that holds one FONT element per run of equal
 * formats.
 */
#include "core/render/html_text.h"

#include <cstdio>
#include <optional>
#include <vector>

namespace vantrel::render {
namespace {

// Only ASCII letters are lowered; every other character passes through unchanged.
char16_t Lower(char16_t c) {
  return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c;
}

std::u16string LowerText(std::u16string_view text) {
  std::u16string result(text);
  for (char16_t& c : result) c = Lower(c);
  return result;
}

bool IsBlank(char16_t c) {
  return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

// Each char becomes one code unit.
std::u16string Widen(std::string_view text) {
  return {text.begin(), text.end()};
}

std::string Narrow(std::u16string_view text) {
  std::string result;
  // Non-ASCII units become '?', so a face name or URL containing them does not survive the
  // conversion unchanged.
  for (char16_t c : text) result += c < 0x80 ? static_cast<char>(c) : '?';
  return result;
}

std::optional<double> ParseNumber(std::u16string_view text) {
  std::string narrow = Narrow(text);
  char* end = nullptr;
  double value = std::strtod(narrow.c_str(), &end);
  // strtod reads a leading number and ignores the rest: "12px" gives 12, and "px" gives nullopt.
  if (end == narrow.c_str()) return std::nullopt;
  return value;
}

// A tag as ReadTag splits it. Values are entity-decoded, and a name given without '=' has an empty
// value.
struct Tag {
  std::u16string name;  // lower case; "/name" for an end tag
  std::vector<std::pair<std::u16string, std::u16string>> attributes;  // names lower case

  std::optional<std::u16string> Attribute(std::u16string_view name) const {
    for (const auto& [key, value] : attributes)
      if (key == name) return value;
    return std::nullopt;
  }
};

// Declared here because ReadTag decodes attribute values and this function is defined after it.
std::u16string DecodeEntities(std::u16string_view text);

// Reads the tag that starts at `at` (a '<'); nullopt when no '>' closes it.
std::optional<Tag> ReadTag(std::u16string_view html, size_t& at) {
  size_t close = html.find(u'>', at);
  if (close == std::u16string_view::npos) return std::nullopt;
  // The tag's inside runs to the first '>' after `at`, even one inside a quoted value. `at` moves
  // past the '>' before parsing starts.
  std::u16string_view inside = html.substr(at + 1, close - at - 1);
  at = close + 1;
  Tag tag;
  size_t i = 0;
  while (i < inside.size() && !IsBlank(inside[i]) && inside[i] != u'/') ++i;
  // An end tag keeps its slash in the name, so "</B>" gives "/b". In "<br/>", reading stops at the
  // slash and gives "br".
  if (i == 0 && !inside.empty() && inside[0] == u'/') {
    i = 1;
    while (i < inside.size() && !IsBlank(inside[i])) ++i;
  }
  tag.name = LowerText(inside.substr(0, i));
  // Attributes are read until the inside ends. Blanks and slashes between them are skipped, and a
  // nameless "=value" is read but discarded.
  while (i < inside.size()) {
    while (i < inside.size() && (IsBlank(inside[i]) || inside[i] == u'/')) ++i;
    size_t nameStart = i;
    while (i < inside.size() && inside[i] != u'=' && !IsBlank(inside[i])) ++i;
    std::u16string name = LowerText(inside.substr(nameStart, i - nameStart));
    while (i < inside.size() && IsBlank(inside[i])) ++i;
    std::u16string value;
    if (i < inside.size() && inside[i] == u'=') {
      ++i;
      while (i < inside.size() && IsBlank(inside[i])) ++i;
      if (i < inside.size() && (inside[i] == u'"' || inside[i] == u'\'')) {
        char16_t quote = inside[i++];
        size_t end = inside.find(quote, i);
        // An unclosed quote makes the rest of the tag the value.
        if (end == std::u16string_view::npos) end = inside.size();
        value = DecodeEntities(inside.substr(i, end - i));
        i = std::min(end + 1, inside.size());
      } else {
        // An unquoted value runs to the next blank.
        size_t start = i;
        while (i < inside.size() && !IsBlank(inside[i])) ++i;
        value = DecodeEntities(inside.substr(start, i - start));
      }
    }
    if (!name.empty()) tag.attributes.emplace_back(std::move(name), std::move(value));
  }
  return tag;
}

// "&name;" at `at`; the character and where the entity ends, or nullopt.
std::optional<char16_t> ReadEntity(std::u16string_view text, size_t& at) {
  size_t end = text.find(u';', at);
  // Names longer than nine characters are not tried. A lone '&' therefore cannot swallow text up
  // to a distant ';' and is instead kept as a plain character.
  if (end == std::u16string_view::npos || end - at > 10) return std::nullopt;
  std::u16string name = LowerText(text.substr(at + 1, end - at - 1));
  std::optional<char16_t> c;
  if (name == u"lt") c = u'<';
  if (name == u"gt") c = u'>';
  if (name == u"amp") c = u'&';
  if (name == u"quot") c = u'"';
  if (name == u"apos") c = u'\'';
  if (name == u"nbsp") c = u'\u00A0';
  // Numeric references are accepted: "&#65;" and "&#x41;" both give 'A'. Zero, values above 0xFFFF
  // and trailing non-digits are refused.
  if (name.size() > 1 && name[0] == u'#') {
    std::string digits = Narrow(name.substr(1));
    bool hex = !digits.empty() && digits[0] == 'x';
    char* endDigits = nullptr;
    const char* from = digits.c_str() + (hex ? 1 : 0);
    unsigned long code = std::strtoul(from, &endDigits, hex ? 16 : 10);
    if (endDigits != from && *endDigits == 0 && code > 0 && code <= 0xFFFF)
      c = static_cast<char16_t>(code);
  }
  // `at` moves only on success, so the caller emits a failed entity's '&' as an ordinary
  // character.
  if (c) at = end + 1;
  return c;
}

std::u16string DecodeEntities(std::u16string_view text) {
  std::u16string result;
  for (size_t i = 0; i < text.size();) {
    if (text[i] == u'&')
      if (auto c = ReadEntity(text, i)) {
        result += *c;
        continue;
      }
    result += text[i++];
  }
  return result;
}

// formats_ starts with the base format under an empty name. Pop never removes that entry, so
// Current always has a format.
class HtmlReader {
 public:
  explicit HtmlReader(const CharFormat& base) { formats_.push_back({u"", base}); }

  StyledText Read(std::u16string_view html) {
    size_t i = 0;
    while (i < html.size()) {
      char16_t c = html[i];
      if (c == u'<') {
        size_t after = i;
        if (auto tag = ReadTag(html, after)) {
          Apply(*tag);
          i = after;
          continue;
        }
      }
      if (c == u'&')
        if (auto decoded = ReadEntity(html, i)) {
          Put(*decoded);
          continue;
        }
      // Line breaks in the markup are text; the player shows them as breaks.
      Put(c == u'\n' ? u'\r' : c);
      ++i;
    }
    return std::move(text_);
  }

 private:
  const CharFormat& Current() const { return formats_.back().second; }

  // Every character, the '\r' breaks included, takes the format that is current when it is put.
  void Put(char16_t c) { text_.Append(std::u16string_view(&c, 1), Current()); }

  void Push(std::u16string name, const std::function<void(CharFormat&)>& change) {
    CharFormat format = Current();
    change(format);
    formats_.emplace_back(std::move(name), std::move(format));
  }

  // Ends the innermost open tag of that name and all opened inside it; nothing when none is.
  void Pop(std::u16string_view name) {
    // Searches from the top down and stops above index 0. With the stack base, b, i, "</b>" cuts
    // back to base and so closes the i as well.
    for (size_t i = formats_.size(); i-- > 1;)
      if (formats_[i].first == name) {
        formats_.resize(i);
        return;
      }
  }

  void EndParagraph() {
    // Avoids an empty line when a paragraph opens at the start of the text or right after a break.
    if (!text_.text.empty() && text_.text.back() != u'\r') Put(u'\r');
  }

  void Apply(const Tag& tag) {
    const std::u16string& name = tag.name;
    if (name == u"br" || name == u"br/" || name == u"sbr") {
      Put(u'\r');
    } else if (name == u"p" || name == u"li") {
      // The break is put before the push, so it takes the format outside the new paragraph.
      EndParagraph();
      Push(name, [&](CharFormat& f) {
        if (name == u"li") f.bullet = true;
        if (auto align = tag.Attribute(u"align")) {
          std::u16string a = LowerText(*align);
          if (a == u"left") f.align = TextAlign::Left;
          if (a == u"right") f.align = TextAlign::Right;
          if (a == u"center") f.align = TextAlign::Center;
          if (a == u"justify") f.align = TextAlign::Justify;
        }
      });
    } else if (name == u"/p" || name == u"/li") {
      // The closing break is put after the pop, so it also takes the format outside the paragraph.
      Pop(name.substr(1));
      Put(u'\r');
    } else if (name == u"font") {
      Push(name, [&](CharFormat& f) {
        if (auto face = tag.Attribute(u"face")) f.font = Narrow(*face);
        if (auto size = tag.Attribute(u"size"))
          if (auto value = ParseNumber(*size)) {
            // A signed size is relative to the current size: "+2" on 12 gives 14, and "-20" on 12
            // gives 0 after the clamp.
            bool relative = !size->empty() && ((*size)[0] == u'+' || (*size)[0] == u'-');
            f.size = std::max(0.0, relative ? f.size + *value : *value);
          }
        // ParseHtmlColor returns 0xRRGGBB, and full alpha is added here.
        if (auto color = tag.Attribute(u"color"))
          if (auto rgb = ParseHtmlColor(*color)) f.color = 0xFF000000u | *rgb;
      });
    } else if (name == u"b") {
      Push(name, [](CharFormat& f) { f.bold = true; });
    } else if (name == u"i") {
      Push(name, [](CharFormat& f) { f.italic = true; });
    } else if (name == u"u") {
      Push(name, [](CharFormat& f) { f.underline = true; });
    } else if (name == u"a") {
      Push(name, [&](CharFormat& f) {
        // A link without href gets an empty url, which OpenFont and CloseFont treat as no link.
        f.url = Narrow(tag.Attribute(u"href").value_or(u""));
        f.target = Narrow(tag.Attribute(u"target").value_or(u""));
      });
    } else if (name == u"textformat") {
      Push(name, [&](CharFormat& f) {
        auto number = [&](std::u16string_view key, double& out) {
          if (auto value = tag.Attribute(key))
            if (auto parsed = ParseNumber(*value)) out = *parsed;
        };
        // Only attributes that are present and numeric change these values; the others keep the
        // enclosing format's values.
        number(u"leftmargin", f.leftMargin);
        number(u"rightmargin", f.rightMargin);
        number(u"indent", f.indent);
        number(u"blockindent", f.blockIndent);
        number(u"leading", f.leading);
      });
    } else if (!name.empty() && name[0] == u'/') {
      Pop(name.substr(1));
    }
  }

  std::vector<std::pair<std::u16string, CharFormat>> formats_;
  StyledText text_;
};

const char* AlignName(TextAlign align) {
  switch (align) {
    case TextAlign::Right:
      return "RIGHT";
    case TextAlign::Center:
      return "CENTER";
    case TextAlign::Justify:
      return "JUSTIFY";
    default:
      return "LEFT";
  }
}

std::u16string Escape(std::u16string_view text) {
  std::u16string result;
  for (char16_t c : text) {
    if (c == u'<')
      result += u"&lt;";
    else if (c == u'>')
      result += u"&gt;";
    else if (c == u'&')
      result += u"&amp;";
    else if (c == u'"')
      result += u"&quot;";
    else
      result += c;
  }
  return result;
}

std::u16string OpenFont(const CharFormat& f) {
  char color[8];
  // Only the RGB part is written; alpha is dropped.
  std::snprintf(color, sizeof color, "#%06X", f.color & 0xFFFFFFu);
  char size[32];
  // %g prints 12 as "12" and 12.5 as "12.5".
  std::snprintf(size, sizeof size, "%g", f.size);
  std::u16string open = u"<FONT FACE=\"" + Escape(Widen(f.font)) + u"\" SIZE=\"" + Widen(size) +
                        u"\" COLOR=\"" + Widen(color) + u"\">";
  if (!f.url.empty())
    open +=
        u"<A HREF=\"" + Escape(Widen(f.url)) + u"\" TARGET=\"" + Escape(Widen(f.target)) + u"\">";
  if (f.bold) open += u"<B>";
  if (f.italic) open += u"<I>";
  if (f.underline) open += u"<U>";
  return open;
}

// Closes the elements in the reverse of OpenFont's order so that they nest.
std::u16string CloseFont(const CharFormat& f) {
  std::u16string close;
  if (f.underline) close += u"</U>";
  if (f.italic) close += u"</I>";
  if (f.bold) close += u"</B>";
  if (!f.url.empty()) close += u"</A>";
  return close + u"</FONT>";
}

}  // namespace

std::optional<uint32_t> ParseHtmlColor(std::u16string_view text) {
  std::string narrow = Narrow(text);
  // A prefix is required: "#FF0000" and "0xff0000" pass, but a bare "FF0000" does not. Exactly six
  // characters must follow the prefix.
  size_t skip = !narrow.empty() && narrow[0] == '#' ? 1
                : narrow.size() > 1 && narrow[0] == '0' && (narrow[1] == 'x' || narrow[1] == 'X')
                    ? 2
                    : 0;
  if (skip == 0 || narrow.size() != skip + 6) return std::nullopt;
  char* end = nullptr;
  unsigned long value = std::strtoul(narrow.c_str() + skip, &end, 16);
  // A non-hex character among the six rejects the whole value.
  if (*end != 0) return std::nullopt;
  return static_cast<uint32_t>(value);
}

StyledText ParseHtmlText(std::u16string_view html, const CharFormat& base) {
  StyledText text = HtmlReader(base).Read(html);
  // The paragraph that closes the text ends it; no empty line follows.
  if (!text.text.empty() && text.text.back() == u'\r') {
    text.text.pop_back();
    while (text.runs.size() > 1 && text.runs[text.runs.size() - 2].end >= text.text.size())
      text.runs.pop_back();
    if (!text.runs.empty()) text.runs.back().end = text.text.size();
  }
  return text;
}

std::u16string ToHtmlText(const StyledText& text) {
  std::u16string html;
  size_t start = 0;
  const std::u16string& s = text.text;
  while (true) {
    // Splits on '\r'. A trailing '\r' yields a final empty paragraph, and empty text yields one
    // empty paragraph.
    size_t end = s.find(u'\r', start);
    if (end == std::u16string::npos) end = s.size();
    const CharFormat& first = text.FormatAt(start);
    // The paragraph's first character decides whether it is a list item and how it is aligned.
    html += first.bullet ? u"<LI>" : u"<P ALIGN=\"" + Widen(AlignName(first.align)) + u"\">";
    size_t i = start;
    // An empty paragraph still gets a FONT pair, so its format is written out.
    if (i == end) html += OpenFont(first) + CloseFont(first);
    while (i < end) {
      const CharFormat& format = text.FormatAt(i);
      size_t runEnd = i;
      while (runEnd < end && text.FormatAt(runEnd) == format) ++runEnd;
      html += OpenFont(format) + Escape(s.substr(i, runEnd - i)) + CloseFont(format);
      i = runEnd;
    }
    html += first.bullet ? u"</LI>" : u"</P>";
    if (end >= s.size()) break;
    start = end + 1;
  }
  return html;
}

}  // namespace vantrel::render
