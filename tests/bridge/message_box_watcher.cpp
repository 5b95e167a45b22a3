/*
 * A watcher thread polls every 20 ms for a visible dialog-class window of this process until it
 * finds one, is stopped, or times out. It then waits until the box answers a message, reads the
 * caption, client rectangle and child controls, and clicks the button whose text matches. Result
 * joins the thread before returning what was seen, so the fields are only read after the thread
 * has written them.
 */
#include "message_box_watcher.h"

#include <algorithm>

namespace vantrel {
namespace {

std::string WindowText(HWND window) {
  char text[4096] = {};
  GetWindowTextA(window, text, sizeof text);
  return text;
}

std::string ClassOf(HWND window) {
  char name[64] = {};
  GetClassNameA(window, name, sizeof name);
  return name;
}

std::string WithoutMnemonic(std::string text) {
  // Example: "&Ignore" becomes "Ignore".
  text.erase(std::remove(text.begin(), text.end(), '&'), text.end());
  return text;
}

BOOL CALLBACK FindBox(HWND window, LPARAM found) {
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  if (process == GetCurrentProcessId() && IsWindowVisible(window) && ClassOf(window) == "#32770") {
    *reinterpret_cast<HWND*>(found) = window;
    // Returning FALSE ends the enumeration at the first matching window.
    return FALSE;
  }
  return TRUE;
}

struct Child {
  HWND window;
  RECT rect;
};

BOOL CALLBACK CollectChild(HWND window, LPARAM children) {
  RECT rect;
  GetWindowRect(window, &rect);
  // Converts the screen rectangle into the box's client coordinates; the two corners are treated
  // as two points.
  MapWindowPoints(nullptr, GetParent(window), reinterpret_cast<POINT*>(&rect), 2);
  reinterpret_cast<std::vector<Child>*>(children)->push_back({window, rect});
  return TRUE;
}

}  // namespace

MessageBoxWatcher::MessageBoxWatcher(std::string press, DWORD timeoutMs)
    : press_(std::move(press)), timeoutMs_(timeoutMs), thread_([this] { Watch(); }) {}

MessageBoxWatcher::~MessageBoxWatcher() {
  if (thread_.joinable()) thread_.join();
}

SeenMessageBox MessageBoxWatcher::StopAndResult() {
  // Ends the polling loop only; a box that has already been found is still read and pressed.
  stop_ = true;
  return Result();
}

SeenMessageBox MessageBoxWatcher::Result() {
  if (thread_.joinable()) thread_.join();
  return seen_;
}

void MessageBoxWatcher::Watch() {
  HWND box = nullptr;
  // The count only adds the 20 ms sleeps, so 10000 ms allows up to 500 polls plus the time the
  // enumerations take.
  for (DWORD waited = 0; box == nullptr && !stop_ && waited < timeoutMs_; waited += 20) {
    EnumWindows(FindBox, reinterpret_cast<LPARAM>(&box));
    if (box == nullptr) Sleep(20);
  }
  if (box == nullptr) return;
  // Answered only once the box's thread waits in its message loop, after the box has opened.
  SendMessageTimeoutA(box, WM_NULL, 0, 0, SMTO_NORMAL, timeoutMs_, nullptr);
  seen_.found = true;
  seen_.caption = WindowText(box);
  GetClientRect(box, &seen_.client);
  std::vector<Child> children;
  EnumChildWindows(box, CollectChild, reinterpret_cast<LPARAM>(&children));
  // Sorted by left edge, so buttons and buttonRects list the controls from left to right.
  std::sort(children.begin(), children.end(),
            [](const Child& a, const Child& b) { return a.rect.left < b.rect.left; });
  HWND pressed = nullptr;
  for (const Child& child : children) {
    if (!IsWindowVisible(child.window)) continue;
    const std::string kind = ClassOf(child.window);
    const LONG style = GetWindowLongA(child.window, GWL_STYLE);
    if (kind == "Button") {
      seen_.buttons.push_back(WithoutMnemonic(WindowText(child.window)));
      seen_.buttonRects.push_back(child.rect);
      if (seen_.buttons.back() == press_) pressed = child.window;
    } else if (kind == "Static" && (style & SS_TYPEMASK) == SS_ICON) {
      // Wine shows the icon control of a box without an icon too, holding no icon.
      seen_.hasIcon = SendMessageA(child.window, STM_GETICON, 0, 0) != 0;
    } else if (kind == "Static") {
      // If several text statics exist, the last one from left to right is kept.
      seen_.text = WindowText(child.window);
    }
  }
  // Clicking closes the box, which lets the blocked synchronous call return.
  if (pressed != nullptr) SendMessageA(pressed, BM_CLICK, 0, 0);
}

}  // namespace vantrel
