/*
 * Registers the "Window state and geometry" commands. Each handler reads its arguments from the
 * Call through ResolveArg, NameArg, StrictInt or LenientInt, then acts on the host window's handle
 * with Win32 calls or on HostWindow itself. Values for the movie come back as variables named by
 * NameArg. Commands that take two numbers apply the first before reading the second, so when the
 * second value fails, the first stays in effect. ShowInScreen throws Failure itself, and any other
 * failure comes from the integer readers.
 */
#include <windows.h>

#include <string>
#include <vector>

#include "commands/window/window_command_helpers.h"
#include "commands/window/window_commands.h"
#include "core/failure.h"
#include "core/window/geometry.h"

namespace vantrel {
namespace {

void Exit(Call& call) {
  // With no arguments, and with any mode other than "ask", the window closes at once without a
  // question.
  if (call.Args().empty()) return WindowOf(call).CloseOnMovieBehalf();
  const std::string mode = call.ResolveArg(1);
  if (mode != "ask") return WindowOf(call).CloseOnMovieBehalf();
  const std::string question = call.ResolveArg(2);
  HostWindow& window = WindowOf(call);
  // The box is owned by the window and titled with its current caption. Only OK closes the window;
  // Cancel, or dismissing the box, leaves it open.
  const int answer = MessageBoxA(window.Handle(), question.c_str(),
                                 WindowTitleOf(window.Handle()).c_str(),
                                 MB_OKCANCEL | MB_ICONINFORMATION);
  if (answer == IDOK) window.CloseOnMovieBehalf();
}

void SetExitHandler(Call& call) {
  WindowOf(call).SetExitHandlerLabel(call.ResolveArg(1));
}

void Minimize(Call& call) {
  ShowWindow(HandleOf(call), SW_MINIMIZE);
}

void Maximize(Call& call) {
  ShowWindow(HandleOf(call), SW_MAXIMIZE);
}

// Also brings back a window that was minimised into the tray.
void Restore(Call& call) {
  const HWND window = HandleOf(call);
  // SW_RESTORE undoes minimising or maximising, and SW_SHOW then makes the window visible whatever
  // state it was in.
  ShowWindow(window, SW_RESTORE);
  ShowWindow(window, SW_SHOW);
}

// Each value takes effect as soon as it is read: a bad height still leaves the new width.
void Size(Call& call) {
  constexpr UINT kFlags = SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE;
  const HWND window = HandleOf(call);
  // The width is applied at once, keeping the current outer height. For example, a window of
  // 800×600 given "1024, bad" becomes 1024×600 before StrictInt throws on the height.
  const int width = call.StrictInt(call.ResolveArg(1));
  RECT rect = WindowRectOf(window);
  SetWindowPos(window, nullptr, 0, 0, width, rect.bottom - rect.top, kFlags);
  const int height = call.StrictInt(call.ResolveArg(2));
  // The rectangle is read again so that the width the system actually applied is kept when the
  // height is set.
  rect = WindowRectOf(window);
  SetWindowPos(window, nullptr, 0, 0, rect.right - rect.left, height, kFlags);
}

// As size: a bad top still leaves the new left edge.
void Position(Call& call) {
  const HWND window = HandleOf(call);
  const int left = call.StrictInt(call.ResolveArg(1));
  // Only the left edge moves here; the top is taken from the window's current rectangle.
  PlaceWindow(window, left, WindowRectOf(window).top);
  const int top = call.StrictInt(call.ResolveArg(2));
  PlaceWindow(window, WindowRectOf(window).left, top);
}

void GetPosition(Call& call) {
  const RECT rect = WindowRectOf(HandleOf(call));
  // An unquoted field is used as the variable name exactly as written.
  call.SetVariable(call.NameArg(1), std::to_string(rect.left));
  call.SetVariable(call.NameArg(2), std::to_string(rect.top));
}

void GetSize(Call& call) {
  const RECT rect = WindowRectOf(HandleOf(call));
  // GetWindowRect measures the whole window, so these are outer sizes, frame included.
  call.SetVariable(call.NameArg(1), std::to_string(rect.right - rect.left));
  call.SetVariable(call.NameArg(2), std::to_string(rect.bottom - rect.top));
}

// Each shake cycle is two moves of kShakeOffset pixels, each followed by a pause. A count of 5
// therefore blocks the caller for about 100 ms.
constexpr DWORD kShakePauseMs = 10;
constexpr int kShakeOffset = 2;

void Shake(Call& call) {
  const int count = call.StrictInt(call.ResolveArg(1));
  const HWND window = HandleOf(call);
  const RECT start = WindowRectOf(window);
  for (int i = 0; i < count; ++i) {
    PlaceWindow(window, start.left + kShakeOffset, start.top + kShakeOffset);
    Sleep(kShakePauseMs);
    PlaceWindow(window, start.left - kShakeOffset, start.top - kShakeOffset);
    Sleep(kShakePauseMs);
  }
  // This final move also runs when count is zero or negative and the loop never ran, so the window
  // always ends where it started.
  PlaceWindow(window, start.left, start.top);
}

// Called once per monitor with that monitor's rectangle in virtual-screen coordinates. Returning
// TRUE keeps the enumeration going.
BOOL CALLBACK CollectMonitor(HMONITOR, HDC, LPRECT area, LPARAM list) {
  reinterpret_cast<std::vector<RECT>*>(list)->push_back(*area);
  return TRUE;
}

void ShowInScreen(Call& call) {
  // LenientInt is used here, where the other commands use StrictInt.
  const int index = call.LenientInt(call.ResolveArg(1));
  std::vector<RECT> monitors;
  EnumDisplayMonitors(nullptr, nullptr, CollectMonitor, reinterpret_cast<LPARAM>(&monitors));
  // With two monitors, an index of 2 fails with "List index out of bounds (2)"; a negative index
  // fails the same way.
  if (index < 0 || static_cast<std::size_t>(index) >= monitors.size()) {
    throw Failure("List index out of bounds (" + std::to_string(index) + ")");
  }
  const HWND window = HandleOf(call);
  const RECT rect = WindowRectOf(window);
  const RECT& area = monitors[index];
  // Only the left and top of the fitted rectangle are used, so the window keeps its size.
  const PixelRect placed = FitIntoArea({rect.left, rect.top, rect.right, rect.bottom},
                                       {area.left, area.top, area.right, area.bottom});
  PlaceWindow(window, placed.left, placed.top);
}

void SetWindowTitle(Call& call) {
  SetWindowTextA(HandleOf(call), call.ResolveArg(1).c_str());
}

// Changes only the outer height, keeping the width and the position.
void SetOuterHeight(HWND window, int height) {
  const RECT rect = WindowRectOf(window);
  SetWindowPos(window, nullptr, 0, 0, rect.right - rect.left, height,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void HideCaption(Call& call) {
  // Any word other than exactly "true" or "false" changes nothing.
  const TruthWord hide = TruthWordOf(call.ResolveArg(1));
  HostWindow& window = WindowOf(call);
  const HWND handle = window.Handle();
  const RECT before = WindowRectOf(handle);
  const int outerHeight = before.bottom - before.top;
  if (hide == TruthWord::kTrue) {
    const LONG_PTR style = GetWindowLongPtrA(handle, GWL_STYLE);
    SetWindowLongPtrA(handle, GWL_STYLE, style & ~static_cast<LONG_PTR>(WS_CAPTION));
    // SWP_FRAMECHANGED makes the system recompute the frame without the caption, so the
    // measurements below see the new frame.
    SetWindowPos(handle, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    // The client area takes the height the whole window had.
    RECT client{};
    GetClientRect(handle, &client);
    const RECT after = WindowRectOf(handle);
    // The new outer height is the old one plus the thickness of the frame that remains. For
    // example, outer 600 with a client height of 592 after the change gives 608, which leaves the
    // client area 600 high.
    SetOuterHeight(handle, outerHeight + (after.bottom - after.top) - client.bottom);
  } else if (hide == TruthWord::kFalse) {
    // Puts back the style from the settings, then restores the outer height measured before the
    // change.
    window.RestoreSettingsStyle();
    SetOuterHeight(handle, outerHeight);
  }
}

void HideTaskbar(Call& call) {
  const TruthWord hide = TruthWordOf(call.ResolveArg(1));
  // The taskbar is found by its window class name. A word other than "true" or "false" leaves it
  // as it is.
  const HWND taskbar = FindWindowA("Shell_TrayWnd", nullptr);
  if (hide == TruthWord::kTrue) ShowWindow(taskbar, SW_HIDE);
  if (hide == TruthWord::kFalse) ShowWindow(taskbar, SW_SHOW);
}

void TaskbarBlink(Call& call) {
  // A single FlashWindow call with TRUE inverts the button once.
  FlashWindow(HandleOf(call), TRUE);
}

// Each entry pairs a command name with its argument text, result text and description, and the
// handler that runs it.
constexpr CommandEntry kCommands[] = {
    {"exit", "none; or 1 mode (resolved), 2 question (resolved)", "",
     "Closes the window on the movie's behalf, past the closing rule and the exit handler. With "
     "mode \"ask\" the question is asked first (OK closes, Cancel does nothing).",
     Exit},
    {"setexithandler", "1 frame label (resolved)", "",
     "Close requests play this label instead of closing; an empty label switches that off.",
     SetExitHandler},
    {"minimize", "none", "", "Minimises the window.", Minimize},
    {"maximize", "none", "", "Maximises the window.", Maximize},
    {"restore", "none", "",
     "Brings the window back to its normal size and shows it (also out of the tray).", Restore},
    {"size", "1 width, 2 height (resolved, integers)", "",
     "Sets the window's outer width, then its outer height.", Size},
    {"position", "1 left, 2 top (resolved, integers)", "",
     "Moves the window's left edge, then its top edge, to screen coordinates.", Position},
    {"getposition", "1 name, 2 name", "1: left edge, 2: top edge",
     "The window's position on the screen.", GetPosition},
    {"getsize", "1 name, 2 name", "1: outer width, 2: outer height", "The window's outer size.",
     GetSize},
    {"shake", "1 count (resolved, integer)", "",
     "Shakes the window: count times 2 pixels down-right and up-left, 10 ms each; it ends where "
     "it was.",
     Shake},
    {"showinscreen", "1 monitor index from 0 (resolved, a number)", "",
     "Moves the window, keeping its size, by the least shift that brings it wholly onto that "
     "monitor (its left and top edges win when it is larger). An index past the last monitor "
     "fails.",
     ShowInScreen},
    {"setwindowtitle", "1 text (resolved)", "",
     "Sets the window's caption (the taskbar title stays).", SetWindowTitle},
    {"hidecaption", "1 \"true\" or \"false\" (resolved)", "",
     "\"true\" removes the title bar, the client area taking the window's former height; "
     "\"false\" gives back the border of the settings, keeping the outer height.",
     HideCaption},
    {"hidetaskbar", "1 \"true\" or \"false\" (resolved)", "",
     "Hides or shows the Windows taskbar; it is shown again when the window closes.", HideTaskbar},
    {"taskbarblink", "none", "", "Flashes the window's taskbar button once.", TaskbarBlink},
};

}  // namespace

void RegisterWindowGeometryCommands(CommandTable& table) {
  // Registers every entry of kCommands under this family heading.
  table.AddFamily("Window state and geometry", kCommands);
}

}  // namespace vantrel
