#include "player/create_player.h"

#include "player/builtin_player.h"

namespace vantrel {

std::unique_ptr<PlayerControl> CreatePlayer(HWND parent) {
  return std::make_unique<BuiltinPlayer>(parent);
}

}  // namespace vantrel
