#pragma once
#include <memory>

#include "core/player/engine.h"
#include "core/swf/movie.h"

namespace vantrel::player {

class Object;

// What the renderer draws: the root clip of the engine's display list and the movie it plays;
// null before a movie is loaded. Valid until the next call that runs the movie.
struct DisplayAccess {
  static const Object* Root(const Engine& engine);
  static std::shared_ptr<const Movie> PlayedMovie(const Engine& engine);
  static render::DeviceFonts* Fonts(const Engine& engine);
  // The stage twips the yellow focus rectangle frames; not valid when nothing has the focus.
  static Rect FocusRect(const Engine& engine);
};

}  // namespace vantrel::player
