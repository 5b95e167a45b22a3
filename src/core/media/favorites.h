#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

struct Favorite {
  std::string fileName;  // the shortcut's file name, without folder
  std::string address;   // its URL, empty when it has none
};

// The favorite's title: its file name with the first ".url" (in any letter case) removed.
std::string FavoriteTitle(std::string_view fileName);

// The favorites as one text: title ";" address for each, "," between them; nothing is escaped.
std::string FavoritesList(const std::vector<Favorite>& favorites);

}  // namespace vantrel
