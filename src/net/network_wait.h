#pragma once
#include <functional>

#include "bridge/bridge_host.h"
#include "platform/message_pump.h"

namespace vantrel {

// A network wait of a command: the work runs on a thread of its own while the main window keeps
// processing messages, so the movie plays on and may run further commands meanwhile.
inline void WaitForNetwork(Call& call, const std::function<void()>& work) {
  HostWindow& window = HostOf(call).Window();
  RunWhileProcessingMessages(work, [&window] { window.ProcessMessages(); });
}

}  // namespace vantrel
