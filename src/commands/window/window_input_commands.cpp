/*
 * Registers the "Mouse and dropped files" commands. The drag, exit and drop commands only change
 * settings on HostWindow, which acts on them while it handles its messages. The cursor commands
 * call Win32 directly in screen coordinates. The drop commands turn on WM_DROPFILES with
 * DragAcceptFiles and record the movie variable that receives dropped names, one name each for
 * single and multiple drops.
 */
#include <windows.h>
// Needs the types of windows.h.
#include <shellapi.h>

#include <string>

#include "commands/window/window_command_helpers.h"
#include "commands/window/window_commands.h"

namespace vantrel {
namespace {

void StartDrag(Call& call) {
  WindowOf(call).SetLeftButtonDrags(true);
}

void StopDrag(Call& call) {
  WindowOf(call).SetLeftButtonDrags(false);
}

void SetMousePosition(Call& call) {
  const int x = call.StrictInt(call.ResolveArg(1));
  // Both coordinates are read before the cursor moves, so a bad y leaves the cursor where it was,
  // unlike size and position.
  const int y = call.StrictInt(call.ResolveArg(2));
  SetCursorPos(x, y);
}

void GetMousePosition(Call& call) {
  POINT cursor{};
  GetCursorPos(&cursor);
  call.SetVariable(call.NameArg(1), std::to_string(cursor.x));
  call.SetVariable(call.NameArg(2), std::to_string(cursor.y));
}

void MouseMoveExits(Call& call) {
  WindowOf(call).SetMouseMoveExits();
}

void KeypressExits(Call& call) {
  WindowOf(call).SetKeypressExits();
}

void SetDnd(Call& call) {
  const std::string name = call.NameArg(1);
  HostWindow& window = WindowOf(call);
  // Acceptance is switched on for the whole window, and then the name of the variable to fill is
  // recorded.
  DragAcceptFiles(window.Handle(), TRUE);
  window.SetSingleDropVariable(name);
}

void SetDndMultiple(Call& call) {
  const std::string name = call.NameArg(1);
  HostWindow& window = WindowOf(call);
  DragAcceptFiles(window.Handle(), TRUE);
  window.SetMultipleDropVariable(name);
}

// The variable names stay for a later setdnd.
void StopDnd(Call& call) {
  // Only stops WM_DROPFILES from arriving; the recorded variable names are kept.
  DragAcceptFiles(HandleOf(call), FALSE);
}

// stopdnd and stopdnd_multiple share one handler, StopDnd.
constexpr CommandEntry kCommands[] = {
    {"startdrag", "none", "", "The left mouse button drags the window.", StartDrag},
    {"stopdrag", "none", "", "The left mouse button no longer drags the window.", StopDrag},
    {"setmouseposition", "1 x, 2 y (resolved, integers)", "",
     "Moves the mouse cursor to that screen position.", SetMousePosition},
    {"getmouseposition", "1 name, 2 name", "1: cursor x, 2: cursor y",
     "The mouse cursor's screen position.", GetMousePosition},
    {"mousemoveexits", "none", "",
     "In the screen-saver run, moving the mouse more than 5 pixels ends the program.",
     MouseMoveExits},
    {"keypressexits", "none", "", "In the screen-saver run, typing a key ends the program.",
     KeypressExits},
    {"setdnd", "1 name", "1: the name of each dropped file in turn (the last one stays)",
     "The window accepts files dropped on it.", SetDnd},
    {"stopdnd", "none", "",
     "The window no longer accepts dropped files; the variable names are kept.", StopDnd},
    {"setdnd_multiple", "1 name", "1: \"|\" before each dropped file's name, all in one text",
     "The window accepts files dropped on it.", SetDndMultiple},
    {"stopdnd_multiple", "none", "", "Same as stopdnd.", StopDnd},
};

}  // namespace

void RegisterMouseAndDropCommands(CommandTable& table) {
  table.AddFamily("Mouse and dropped files", kCommands);
}

}  // namespace vantrel
