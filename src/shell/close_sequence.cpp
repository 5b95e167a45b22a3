/*
 * Decides whether a close request goes ahead and plays the fade-out that precedes an allowed
 * close.
 */
#include "shell/close_sequence.h"

#include <algorithm>

namespace vantrel {

CloseDecision DecideClose(CloseRule closingRule, bool escapePressed,
                          const std::string& exitHandlerLabel, bool forceClose) {
  CloseDecision decision;
  if (closingRule == CloseRule::kNoEscape && escapePressed) decision.allowed = false;
  if (closingRule == CloseRule::kExitCommandOnly) decision.allowed = false;
  if (!exitHandlerLabel.empty()) {
    decision.allowed = false;
    decision.playExitHandler = true;
  }
  // Checked last so the exit command wins over both the closing rule and the exit handler.
  if (forceClose) {
    decision.minimise = true;
    decision.allowed = true;
  }
  return decision;
}

void RunFadeOut(HostState& state, const std::function<void(int opacity)>& setOpacity,
                const std::function<void()>& processMessages) {
  if (!state.Translucent || !state.FadeOut) return;
  const int step = std::max(state.FadeOutStep, 1);
  // For AlphaValue 200 and step 60 this sets 200, 140, 80 and 20, then max(-40, 1) gives 1 and the
  // loop ends.
  for (int v = state.AlphaValue; v > 1; v = std::max(v - step, 1)) {
    processMessages();
    setOpacity(v);
    state.FadeDone = true;
  }
}

}  // namespace vantrel
