/*
 * Turns internet-shortcut favorites into display titles and joins them with their addresses into
 * one comma-separated text. FavoritesList calls FavoriteTitle for each entry, in order.
 */
#include "core/media/favorites.h"

#include <algorithm>

#include "core/text/ascii.h"

namespace vantrel {

std::string FavoriteTitle(std::string_view fileName) {
  constexpr std::string_view kExtension = ".url";
  auto sameLetter = [](char a, char b) { return AsciiLower(a) == AsciiLower(b); };
  // The comparison ignores letter case and finds the first match anywhere in the name, not only at
  // its end: "News.URL" gives "News", and "a.url.b" gives "a.b".
  auto found = std::search(fileName.begin(), fileName.end(), kExtension.begin(), kExtension.end(),
                           sameLetter);
  std::string title(fileName);
  if (found != fileName.end()) title.erase(found - fileName.begin(), kExtension.size());
  return title;
}

std::string FavoritesList(const std::vector<Favorite>& favorites) {
  std::string list;
  for (const Favorite& favorite : favorites) {
    if (!list.empty()) list += ',';
    list += FavoriteTitle(favorite.fileName) + ";" + favorite.address;
  }
  return list;
}

}  // namespace vantrel
