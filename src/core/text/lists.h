#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

// A plain list: every item followed by CR LF, the last one included; empty for no items.
std::string PlainList(const std::vector<std::string>& items);

// A delimited list: the delimiter only between items; empty for no items.
std::string DelimitedList(const std::vector<std::string>& items, std::string_view delimiter);

// The lines of a text: each ends at CR LF, CR or LF; a line end at the very end adds no empty
// line, so an empty text has none.
std::vector<std::string> LinesOf(std::string_view text);

}  // namespace vantrel
