#pragma once
#include <string>
#include <string_view>

#include "core/data/result_set.h"

namespace vantrel {

// The whole result set as one text, built in one pass, with values and names written unescaped
// as the movie expects them. Lines end with a lone CR. Each walk leaves the last row current.
std::string XmlExport(ResultSet& set);
std::string HtmlExport(ResultSet& set);
// Values joined by the field delimiter, rows by the record delimiter; NULL is the empty text.
std::string DelimitedExport(ResultSet& set, std::string_view fieldDelimiter,
                            std::string_view recordDelimiter);

// A delimiter argument, or the default when the movie left it empty.
inline std::string OrDefault(std::string delimiter, std::string_view fallback) {
  return delimiter.empty() ? std::string(fallback) : delimiter;
}

}  // namespace vantrel
