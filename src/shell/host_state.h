#pragma once
#include <windows.h>

#include <string>

namespace vantrel {

// Process-wide state of the main window, set from the settings record at creation and read and
// changed by the input filter, the close sequence and the movie's commands. Everything starts
// false, 0 or empty. Names are the ones the movie commands and settings documentation use.
struct HostState {
  // The movie carried in the executable, as written to the temporary folder at start.
  std::string MovieFileName;
  int MovieWidth = 0;
  int MovieHeight = 0;

  // Placement deferred to showing and activation.
  bool MaximiseAtActivation = false;
  bool StartOffScreen = false;
  bool CustomPosition = false;
  int CustomTop = 0;
  int CustomLeft = 0;

  // Translucency and fades.
  bool Translucent = false;
  int AlphaValue = 0;
  bool FadeIn = false;
  int FadeInStep = 0;
  bool FadeOut = false;
  int FadeOutStep = 0;
  bool FadeDone = false;

  bool NoScale = false;
  // The standard projector's full screen and its trapallkeys: Escape leaves full screen, and
  // reaches the movie untouched while all keys are trapped.
  bool FullScreen = false;
  bool TrapAllKeys = false;
  bool PlayerInputOff = false;
  bool NoTitleBar = false;

  // Mouse handling of the input filter.
  bool DragLeft = false;
  bool DragRight = false;
  bool RightClickMenu = false;
  POINT StartCursor{};

  // Screen-saver exits: a key, or a mouse move away from StartCursor, ends the screen-saver run.
  bool KeypressExits = false;
  bool MouseMoveExits = false;

  // Movie variables that receive dropped files: the single one each name in turn, the multiple
  // one the list of all. Empty: not set.
  std::string SingleDropVariable;
  std::string MultipleDropVariable;

  // Frame label played when the user clicks the tray icon's balloon.
  std::string BalloonLabel;

  // Menu commands: whether a header was ever inserted into the menu bar, and whether right clicks
  // (with RightClickMenu) open the host context menu.
  bool MenuHeader = false;
  bool ContextMenuEnabled = false;

  // Close sequence.
  std::string ExitHandlerLabel;
  bool EscapePressed = false;
  // Set by the movie's exit command, never cleared: the close goes ahead whatever else decides.
  bool ForceClose = false;
};

}  // namespace vantrel
