#pragma once
#include <cstdint>
#include <string>

namespace vantrel::player {

// A movie that cannot be parsed: truncated, malformed or not an SWF file.
struct SwfError {
  std::string message;
};

struct MovieHeader {
  int version = 0;          // SWF version byte
  bool compressed = false;  // CWS
  int32_t xMinTwips = 0, xMaxTwips = 0, yMinTwips = 0, yMaxTwips = 0;
  double frameRate = 12.0;  // frames per second (8.8 fixed point in the file)
  int frameCount = 0;       // from the header
};

}  // namespace vantrel::player
