/*
 * Finds and replaces text case-insensitively by upper-casing both texts with a caller-supplied
 * caser, searching the upper-cased copies and copying from the originals at the same positions.
 */
#include "core/text/case_search.h"

#include <stdexcept>

namespace vantrel {
namespace {

std::string Upper(std::string_view text, const UpperCaser& upper) {
  std::string result(text);
  upper(result);
  // Positions found in the upper-cased copy index the original text, so any caser that changes the
  // length is refused.
  if (result.size() != text.size()) throw std::length_error("upper-casing changed the length");
  return result;
}

}  // namespace

std::string ReplaceIgnoringCase(std::string_view text, std::string_view search,
                                std::string_view replacement, const UpperCaser& upper) {
  if (search.empty()) return std::string(text);
  const std::string upperText = Upper(text, upper);
  const std::string upperSearch = Upper(search, upper);
  std::string result;
  std::size_t from = 0;
  for (std::size_t found; (found = upperText.find(upperSearch, from)) != std::string::npos;
       from = found + search.size()) {
    result.append(text.substr(from, found - from));
    result.append(replacement);
  }
  result.append(text.substr(from));
  return result;
}

std::size_t PositionIgnoringCase(std::string_view text, std::string_view search,
                                 const UpperCaser& upper) {
  if (search.empty()) return 0;
  const std::size_t found = Upper(text, upper).find(Upper(search, upper));
  // "Hello" searched for "LL" finds index 2 and returns 3.
  return found == std::string::npos ? 0 : found + 1;
}

}  // namespace vantrel
