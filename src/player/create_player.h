#pragma once
#include <windows.h>

#include <memory>

#include "player/player_control.h"

namespace vantrel {

// The one place that chooses the player backend for a window: the Shockwave Flash control when
// it can be created there, otherwise the built-in player.
std::unique_ptr<PlayerControl> CreatePlayer(HWND parent);

}  // namespace vantrel
