/*
 * Steps the window's opacity up towards AlphaValue on the first activation.
 */
#include "shell/fade.h"

#include <algorithm>

namespace vantrel {

void RunFadeIn(HostState& state, const std::function<void(int opacity)>& setOpacity,
               const std::function<void()>& processMessages) {
  if (!state.Translucent || state.FadeDone || !state.FadeIn || state.AlphaValue <= 1) return;
  const int step = std::max(state.FadeInStep, 1);
  for (int v = 1;
       v<state.AlphaValue; v = state.AlphaValue - v> step ? v + step : state.AlphaValue) {
    processMessages();
    setOpacity(v);
    state.FadeDone = true;
  }
}

}  // namespace vantrel
