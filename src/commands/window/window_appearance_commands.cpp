/*
 * Commands that change how the window and its movie look: opacity, a transparent colour key, the
 * background colour, shaping by a bitmap mask and how the movie scales. Handlers resolve their
 * arguments, then act on the HostWindow, the player or the WindowMask family state.
 * SetMovieScaling is shared with the standard projector's allowscale, which passes kOther for the
 * exact-fit word.
 */
#include <windows.h>

#include <optional>
#include <string>

#include "commands/window/window_command_helpers.h"
#include "commands/window/window_commands.h"
#include "commands/window/window_mask.h"
#include "core/failure.h"
#include "core/settings/settings_record.h"
#include "platform/system_info.h"
#include "platform/text.h"

namespace vantrel {
namespace {

constexpr char kAlphaAdvice[] = "Alpha values can only be integers between 0 and 255.";
// The mask command pastes squares of this size.
constexpr int kMaskPieceSize = 40;

// The opacity is converted first: a text that is no integer only shows the advice.
void Alpha(Call& call) {
  const std::string text = call.ResolveArg(1);
  HostWindow& window = WindowOf(call);
  int value = 0;
  try {
    // StrictInt throws a Failure for text that is no integer; only that case shows the advice.
    value = call.StrictInt(text);
  } catch (const Failure&) {
    MessageBoxA(window.Handle(), kAlphaAdvice, WindowTitleOf(window.Handle()).c_str(), MB_OK);
    return;
  }
  std::optional<BYTE> opacity;
  // Values outside 0-255 pass an empty optional: 300 gives none, 128 gives 128.
  if (value >= 0 && value <= 255) opacity = static_cast<BYTE>(value);
  window.MakeTranslucent(opacity);
}

void SetTransparency(Call& call) {
  const TruthWord keyOn = TruthWordOf(call.ResolveArg(1));
  const TruthWord lowerDepth = TruthWordOf(call.ResolveArg(2));
  if (keyOn != TruthWord::kOther) WindowOf(call).SetColourKeyOn(keyOn == TruthWord::kTrue);
  // Only "true" lowers the colour depth; "false" and other words do nothing here. Any other word
  // in 1 leaves the colour key as it is.
  if (lowerDepth == TruthWord::kTrue) SwitchDisplayTo16Bits();
}

void SetTransparentColor(Call& call) {
  // The colour text is converted before the window is touched.
  const COLORREF colour = static_cast<COLORREF>(ColourValue(call.ResolveArg(1)));
  WindowOf(call).SetColourKey(colour);
}

void SetBgColour(Call& call) {
  HostOf(call).Player().SetBGColor(ToWide(call.ResolveArg(1)));
}

void RemoveTitleBar(HWND window) {
  const LONG_PTR style = GetWindowLongPtrA(window, GWL_STYLE);
  // Clears the caption bits; SWP_FRAMECHANGED makes the window recompute its frame so the change
  // shows.
  SetWindowLongPtrA(window, GWL_STYLE, style & ~static_cast<LONG_PTR>(WS_CAPTION));
  SetWindowPos(window, nullptr, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

void MaskOn(Call& call) {
  const std::string file = call.ResolveArg(1);
  WindowMask& mask = HostOf(call).Family<WindowMask>();
  // The window is marked masked before Apply, so later maskadd calls reshape it at once.
  mask.Load(file);
  const HWND window = HandleOf(call);
  RemoveTitleBar(window);
  mask.SetOn(true);
  mask.Apply(window);
}

void MaskOff(Call& call) {
  HostWindow& window = WindowOf(call);
  HostOf(call).Family<WindowMask>().SetOn(false);
  // After the shape is removed, the settings' border and title bar come back.
  WindowMask::Remove(window.Handle());
  window.RestoreSettingsStyle();
}

// A window without its mask shape stays rectangular: the changed mask shows at the next maskon.
void MaskAdd(Call& call) {
  // Both coordinates are parsed before the file argument, so a non-integer fails before the mask
  // changes.
  const int x = call.StrictInt(call.ResolveArg(1));
  const int y = call.StrictInt(call.ResolveArg(2));
  const std::string file = call.ResolveArg(3);
  WindowMask& mask = HostOf(call).Family<WindowMask>();
  // Each paste covers one square of kMaskPieceSize pixels at x, y.
  mask.Paste(x, y, kMaskPieceSize, file);
  if (mask.On()) mask.Apply(HandleOf(call));
}

void FocusQuietly(HWND window, HWND control) {
  // Skipped while another window is active, so the control gets focus only when the window is in
  // front.
  if (GetActiveWindow() == window) SetFocus(control);
}

void AllowScale(Call& call) {
  const TruthWord allow = TruthWordOf(call.ResolveArg(1));
  // Both words go to SetMovieScaling; "true" with "maybe" fills the window without changing the
  // scale mode.
  const TruthWord exactFit = TruthWordOf(call.ResolveArg(2));
  SetMovieScaling(call, allow, exactFit);
}

void SetShowAllMode(Call& call) {
  // The player first fills the panel, then its scale becomes "NoScale".
  WindowOf(call).FillPanelWithPlayer();
  HostOf(call).Player().SetScale(L"NoScale");
}

// The argument note shared by the colour commands.
constexpr char kColourNote[] = "1 colour \"#RRGGBB\" (resolved)";

constexpr CommandEntry kCommands[] = {
    {"alpha", "1 opacity 0-255 (resolved, integer)", "",
     "Makes the window translucent with that opacity; a value outside 0-255 keeps the opacity it "
     "had. A text that is no integer shows a note and changes nothing.",
     Alpha},
    {"settransparency", "1 \"true\" or \"false\", 2 \"true\" or \"false\" (resolved)", "",
     "1 switches the transparent colour on or off; 2 \"true\" lowers a 32-bit display to 16 bits "
     "per pixel for this session.",
     SetTransparency},
    {"settransparentcolor", kColourNote, "",
     "The colour that becomes see-through while the transparent colour is on.",
     SetTransparentColor},
    {"setbgcolour", kColourNote, "", "Sets the movie's background colour.", SetBgColour},
    {"setbgcolor", kColourNote, "", "Same as setbgcolour.", SetBgColour},
    {"maskon", "1 bitmap file (resolved)", "",
     "Shapes the window by the bitmap: the pixels of its top-left pixel's colour are cut away "
     "(mask pixel x, y is window pixel x, y) and the title bar goes.",
     MaskOn},
    {"maskoff", "none", "",
     "The window is rectangular again, with the border and title bar of its settings.", MaskOff},
    {"maskadd", "1 x, 2 y (resolved, integers), 3 bitmap file (resolved)", "",
     "Pastes the bitmap's top-left 40 x 40 pixels onto the mask at x, y; a shaped window takes "
     "the changed shape at once.",
     MaskAdd},
    {"allowscale", "1 \"true\" or \"false\", 2 \"true\" or \"false\" (resolved)", "",
     "1 \"false\": the movie keeps its own size, centred. 1 \"true\": the movie fills the window, "
     "stretched (2 \"true\") or keeping its proportions (2 \"false\").",
     AllowScale},
    {"setshowallmode", "none", "",
     "The player fills the window again and its scale is set to \"NoScale\".", SetShowAllMode},
};

}  // namespace

// "false" switches no-scale on with mode 0. "true" sets mode 2 or 0 for a "true" or "false"
// exact-fit word, leaves it for any other, fills the panel and switches no-scale off. Any other
// allow word changes neither. In every case the window is resized, repainted, refocused and the
// player fitted.
void SetMovieScaling(Call& call, TruthWord allow, TruthWord exactFit) {
  HostWindow& window = WindowOf(call);
  PlayerControl& player = HostOf(call).Player();
  if (allow == TruthWord::kFalse) {
    window.SetNoScale(true);
    player.SetScaleMode(0);
  } else if (allow == TruthWord::kTrue) {
    if (exactFit == TruthWord::kTrue) player.SetScaleMode(2);
    if (exactFit == TruthWord::kFalse) player.SetScaleMode(0);
    window.FillPanelWithPlayer();
    window.SetNoScale(false);
  }
  window.FormResize();
  // FALSE skips erasing the background; UpdateWindow paints right away instead of waiting for the
  // message queue.
  InvalidateRect(window.Handle(), nullptr, FALSE);
  UpdateWindow(window.Handle());
  FocusQuietly(window.Handle(), window.FocusButton());
  window.FitPlayerToWindow();
}

// Registers kCommands under the "Window appearance" family.
void RegisterWindowAppearanceCommands(CommandTable& table) {
  table.AddFamily("Window appearance", kCommands);
}

}  // namespace vantrel
