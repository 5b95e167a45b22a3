#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

// One picture of an icon file (.ico): its directory entry and its bytes (a BMP without file
// header, or a PNG), which an executable carries as one RT_ICON resource.
struct IconImage {
  std::uint8_t width = 0;  // 0 stands for 256
  std::uint8_t height = 0;
  std::uint8_t colourCount = 0;
  std::uint16_t planes = 0;
  std::uint16_t bitCount = 0;
  std::string data;
};

// The pictures of an icon file. Throws Failure saying what is wrong: not an icon file (a cursor
// or anything else), no pictures, an entry whose bytes lie outside the file.
std::vector<IconImage> ParseIconFile(std::string_view file);

// The RT_GROUP_ICON resource that lists the pictures, carried as RT_ICON resources numbered
// from firstId on.
std::string GroupIconResource(const std::vector<IconImage>& images, std::uint16_t firstId);

}  // namespace vantrel
