/*
 * Registers the screen commands: reading the primary screen's size, listing its display modes,
 * changing the resolution until the next change, and entering a full-screen mode of a given depth.
 * The full-screen mode is held by the FullScreenMode object that FamilyOf returns. Its destructor
 * puts back the mode stored in the registry, and only after a change succeeded.
 */
#include "commands/local/display_commands.h"

#include <windows.h>

#include <string>
#include <vector>

#include "core/bridge/call.h"
#include "core/failure.h"
#include "core/system/system_facts.h"

namespace vantrel {
namespace {

void GetResolution(Call& call) {
  // SM_CXSCREEN and SM_CYSCREEN give the primary screen's size in pixels.
  call.SetVariable(call.NameArg(1), std::to_string(GetSystemMetrics(SM_CXSCREEN)));
  call.SetVariable(call.NameArg(2), std::to_string(GetSystemMetrics(SM_CYSCREEN)));
}

void GetDisplayModes(Call& call) {
  std::vector<std::string> modes;
  DEVMODEA mode{};
  mode.dmSize = sizeof mode;
  // Indices count up from 0 until EnumDisplaySettingsA returns false, reusing one DEVMODE for
  // every mode.
  for (DWORD index = 0; EnumDisplaySettingsA(nullptr, index, &mode); ++index) {
    modes.push_back(DisplayModeText(mode.dmPelsWidth, mode.dmPelsHeight, mode.dmBitsPerPel));
  }
  call.SetVariable(call.NameArg(1), DisplayModeList(std::move(modes)));
}

bool ChangeResolution(int width, int height) {
  DEVMODEA mode{};
  mode.dmSize = sizeof mode;
  // Mode 0 fills the structure first; only width and height are then marked in dmFields, so only
  // those two are asked to change.
  if (!EnumDisplaySettingsA(nullptr, 0, &mode)) return false;
  mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT;
  mode.dmPelsWidth = static_cast<DWORD>(width);
  mode.dmPelsHeight = static_cast<DWORD>(height);
  // Flags 0 changes the mode at once without storing it in the registry.
  return ChangeDisplaySettingsA(&mode, 0) == DISP_CHANGE_SUCCESSFUL;
}

void SetResolution(Call& call) {
  const int width = call.LenientInt(call.ResolveArg(1));
  const int height = call.LenientInt(call.ResolveArg(2));
  // A width or height of 0 or below never reaches the API and gives "false".
  const bool changed = width > 0 && height > 0 && ChangeResolution(width, height);
  call.SetVariable(call.NameArg(3), changed ? "true" : "false");
}

// The full-screen mode that setdxres entered; the display returns to its stored mode when the
// program ends.
class FullScreenMode {
 public:
  FullScreenMode() = default;
  ~FullScreenMode() {
    // Passing null restores the mode stored in the registry.
    if (entered_) ChangeDisplaySettingsA(nullptr, 0);
  }
  FullScreenMode(const FullScreenMode&) = delete;
  FullScreenMode& operator=(const FullScreenMode&) = delete;

  bool Enter(DEVMODEA& mode) {
    // CDS_FULLSCREEN makes the change temporary; entered_ is set only when it succeeds.
    if (ChangeDisplaySettingsA(&mode, CDS_FULLSCREEN) != DISP_CHANGE_SUCCESSFUL) return false;
    entered_ = true;
    return true;
  }

 private:
  bool entered_ = false;
};

// A full-screen mode at the given depth, through the platform's display-mode change: the screen
// takes the mode until the program ends, as a DirectDraw exclusive mode would hold it.
void SetDxRes(Call& call) {
  const std::int32_t width = call.StrictInt(call.ResolveArg(1));
  const std::int32_t height = call.StrictInt(call.ResolveArg(2));
  const std::int32_t bits = call.StrictInt(call.ResolveArg(3));
  DEVMODEA mode{};
  mode.dmSize = sizeof mode;
  mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT | DM_BITSPERPEL;
  mode.dmPelsWidth = static_cast<DWORD>(width);
  mode.dmPelsHeight = static_cast<DWORD>(height);
  mode.dmBitsPerPel = static_cast<DWORD>(bits);
  // The sizes are checked before Enter, so 800, 600 and 0 fail without a mode change, with
  // "(800x600 0bit)".
  if (width <= 0 || height <= 0 || bits <= 0 || !FamilyOf<FullScreenMode>(call).Enter(mode)) {
    throw Failure("Display mode cannot be changed (" + std::to_string(width) + "x" +
                  std::to_string(height) + " " + std::to_string(bits) + "bit)");
  }
}

constexpr CommandEntry kCommands[] = {
    {"getresolution", "1 name, 2 name", "1: the screen's width in pixels, 2: its height",
     "The size of the primary screen.", GetResolution},
    {"getdisplaymodes", "1 name", "1: the modes as WIDTHxHEIGHT:COLOURS, joined with \",\"",
     "Every display mode of the primary display, sorted as text, one entry per refresh rate.",
     GetDisplayModes},
    {"setresolution", "1 width, 2 height (resolved, numbers), 3 name",
     "3: \"true\" when the size changed, else \"false\"",
     "Changes the screen's size until the next change or log-off (not stored).", SetResolution},
    {"setdxres", "1 width, 2 height, 3 bits per pixel (resolved, integers)", "",
     "Takes the screen into a full-screen mode of that size and depth until the program ends; "
     "a mode the display refuses fails with \"Display mode cannot be changed (WxH Bbit)\".",
     SetDxRes},
};

}  // namespace

void RegisterDisplayCommands(CommandTable& table) {
  table.AddFamily("Screen and display", kCommands);
}

}  // namespace vantrel
