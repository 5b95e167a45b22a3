#pragma once
#include <functional>

#include "core/player/engine.h"

namespace vantrel::render {

// Shows frame 1, then plays `frames - 1` more at the movie's rate on the engine's clock as a
// player would: the first advance comes a tenth of a frame after the start, and every interval
// and timeout runs at its own time in between, including after the last frame until the time
// of `frames - 1` whole frames has passed.
// `afterFrame` runs after each frame, where a host finishes the loads the frame asked for.
void PlayFrames(player::Engine& engine, int frames, const std::function<void()>& afterFrame = {});

}  // namespace vantrel::render
