#pragma once
#include <string>
#include <vector>

#include "core/failure.h"
#include "core/player/stage.h"

namespace vantrel::render {

// vantrel-render MOVIE.swf --out PICTURE.png [--frames N] [--size WxH]
//                [--scale show-all|exact-fit|no-scale] [--quality high|low]
struct RenderOptions {
  std::string movie;
  std::string out;
  int frames = 1;
  int width = 0, height = 0;  // 0: the movie's own size
  player::ScaleMode scale = player::ScaleMode::ShowAll;
  player::Quality quality = player::Quality::High;
  bool help = false;
};

extern const char* const kRenderUsage;

// A command line that does not follow kRenderUsage.
class RenderUsageError : public Failure {
 public:
  using Failure::Failure;
};

RenderOptions ParseRenderOptions(const std::vector<std::string>& args);

}  // namespace vantrel::render
