#pragma once
#include <windows.h>

#include <string>

#include "bridge/bridge_host.h"
#include "core/bridge/call.h"

namespace vantrel {

inline HostWindow& WindowOf(Call& call) {
  return HostOf(call).Window();
}

inline HWND HandleOf(Call& call) {
  return HostOf(call).Window().Handle();
}

// The option words "true" and "false", exactly; any other text selects neither.
enum class TruthWord { kTrue, kFalse, kOther };
inline TruthWord TruthWordOf(const std::string& text) {
  if (text == "true") return TruthWord::kTrue;
  if (text == "false") return TruthWord::kFalse;
  return TruthWord::kOther;
}

// The movie's scaling as allowscale sets it: `allow` false keeps the movie's own size, centred;
// true fills the window, stretched (`exactFit` true), keeping proportions (false) or in the
// scale mode it has (other). (window_appearance_commands.cpp)
void SetMovieScaling(Call& call, TruthWord allow, TruthWord exactFit);

// The window's current caption, which the boxes shown for it carry.
inline std::string WindowTitleOf(HWND window) {
  char title[256] = {};
  GetWindowTextA(window, title, sizeof title);
  return title;
}

inline RECT WindowRectOf(HWND window) {
  RECT rect{};
  GetWindowRect(window, &rect);
  return rect;
}

// Moves a top-level window without touching its size, order or activation.
inline void PlaceWindow(HWND window, int left, int top) {
  SetWindowPos(window, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace vantrel
