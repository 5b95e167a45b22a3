#include "player/create_player.h"

#include <ole2.h>

#include "player/builtin_player.h"
#include "player/activex_player.h"

namespace vantrel {

std::unique_ptr<PlayerControl> CreatePlayer(HWND parent) {
  // The control needs OLE on this thread for as long as it lives: the rest of the program.
  if (SUCCEEDED(OleInitialize(nullptr))) {
    if (std::unique_ptr<PlayerControl> control = CreateActiveXPlayer(parent)) return control;
  }
  return std::make_unique<BuiltinPlayer>(parent);
}

}  // namespace vantrel
