#pragma once
#include <windows.h>
// Needs the types of windows.h.
#include <shellapi.h>

#include <functional>
#include <string>
#include <vector>

namespace vantrel {

class MainWindow;

// A window drag in progress: the grab offset of the cursor from the window's corner.
struct DragState {
  bool active = false;
  int dx = 0;
  int dy = 0;
};

// The application-wide message filter: sees every message the message loop takes, before the
// player does, and in this order turns dropped files into movie variables, ends a screen-saver
// run on a key or a mouse move, makes Escape a close request, drags the window with the right
// or left button, and opens the host's context menu on a right click.
class InputFilter {
 public:
  InputFilter(MainWindow& window, std::vector<std::string> parameters);

  // True: the message is handled and goes no further.
  bool operator()(MSG& msg);

  // Opens the host's context menu at a screen position when it is enabled; set by the menu
  // commands. Without it a right click of "RC3" reaches nothing.
  void SetHostContextMenu(std::function<void(POINT)> open) { openHostMenu_ = std::move(open); }

 private:
  void DroppedFiles(HDROP drop);
  void ScreenSaverExit(const MSG& msg);
  bool Drag(const MSG& msg, UINT down, UINT up);
  bool PlayerFocused() const;

  MainWindow& window_;
  bool screenSaverRun_;
  // One drag for both buttons: a drag begun with one button goes on with the other's moves.
  DragState drag_;
  std::function<void(POINT)> openHostMenu_;
};

// The 5-pixel rule of the screen-saver mouse exit: more than 5 pixels away on either axis.
bool MovedAwayFrom(POINT start, int x, int y);

}  // namespace vantrel
