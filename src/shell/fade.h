#pragma once
#include <functional>

#include "shell/host_state.h"

namespace vantrel {

// The fade-in of the first activation: opacity 1, 1 + step, ... while below AlphaValue, with
// pending window messages processed before each step (the messages set the pace, no timer).
// Runs only for a translucent window with the fade-in on, not yet faded and AlphaValue above 1.
// A step below 1 counts as 1, so the loop always ends.
void RunFadeIn(HostState& state, const std::function<void(int opacity)>& setOpacity,
               const std::function<void()>& processMessages);

}  // namespace vantrel
