#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace vantrel {

// Upper-cases a text in place by some locale's rules, keeping its length in bytes.
using UpperCaser = std::function<void(std::string&)>;

// The text with every occurrence of `search` replaced, comparing both in upper case; scanned
// left to right, never re-scanning replaced text. An empty search leaves the text unchanged.
std::string ReplaceIgnoringCase(std::string_view text, std::string_view search,
                                std::string_view replacement, const UpperCaser& upper);

// The 1-based position of the first occurrence of `search`, both compared in upper case;
// 0 when it does not occur or is empty.
std::size_t PositionIgnoringCase(std::string_view text, std::string_view search,
                                 const UpperCaser& upper);

}  // namespace vantrel
