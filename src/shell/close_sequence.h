#pragma once
#include <functional>
#include <string>

#include "core/settings/settings_meaning.h"
#include "shell/host_state.h"

namespace vantrel {

struct CloseDecision {
  bool allowed = true;
  // The movie's exit handler label is to be played.
  bool playExitHandler = false;
  // The exit command's forced close: the application is minimised and the close goes ahead.
  bool minimise = false;
};

// The decision every close request passes: the settings' closing rule, then the movie's exit
// handler, then the exit command's forced close, which overrides both.
CloseDecision DecideClose(CloseRule closingRule, bool escapePressed,
                          const std::string& exitHandlerLabel, bool forceClose);

// The fade-out of an allowed close: opacity AlphaValue, AlphaValue - step, ... while above 1,
// pending window messages processed before each step. Runs only for a translucent window with
// the fade-out on. A step below 1 counts as 1, so the loop always ends.
void RunFadeOut(HostState& state, const std::function<void(int opacity)>& setOpacity,
                const std::function<void()>& processMessages);

}  // namespace vantrel
