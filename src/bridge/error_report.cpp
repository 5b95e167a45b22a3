/*
 * Shows the error report as a system Abort/Retry/Ignore box and strips Retry as it opens. A CBT
 * hook set just before MessageBoxA catches the box's activation, unhooks itself and closes the
 * gap. The handle sits in a thread-local so the hook procedure can reach it.
 */
#include "bridge/error_report.h"

#include <cstdlib>

namespace vantrel {
namespace {

// The hook lives only while this thread's error report opens.
thread_local HHOOK openingHook = nullptr;

RECT RectIn(HWND dialog, HWND control) {
  RECT rect;
  GetWindowRect(control, &rect);
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

// Takes Retry out and closes the gap, keeping the alignment of the three buttons: centred
// buttons stay centred, right-aligned ones stay right-aligned.
void DropRetry(HWND dialog) {
  HWND abort = GetDlgItem(dialog, IDABORT);
  HWND retry = GetDlgItem(dialog, IDRETRY);
  HWND ignore = GetDlgItem(dialog, IDIGNORE);
  if (abort == nullptr || retry == nullptr || ignore == nullptr) return;
  RECT client;
  GetClientRect(dialog, &client);
  const RECT a = RectIn(dialog, abort);
  const RECT r = RectIn(dialog, retry);
  const RECT i = RectIn(dialog, ignore);
  const int width = a.right - a.left;
  const int gap = r.left - a.right;
  // Centred when the space left of Abort matches the space right of Ignore within 2 pixels; for
  // example, client 0..300 with Abort at 40 and Ignore ending at 259 gives 40 against 41.
  const bool centred = std::abs((a.left - client.left) - (client.right - i.right)) <= 2;
  // When centred, the pair, 2*width+gap wide, is centred in the client. Otherwise Abort takes
  // Retry's old place, so Ignore lands where Retry ended plus a gap, which is its old position.
  const int left = centred ? (client.left + client.right - (2 * width + gap)) / 2 : r.left;
  const UINT flags = SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE;
  DestroyWindow(retry);
  SetWindowPos(abort, nullptr, left, a.top, 0, 0, flags);
  SetWindowPos(ignore, nullptr, left + width + gap, i.top, 0, 0, flags);
}

bool IsMessageBox(HWND window) {
  char className[16] = {};
  GetClassNameA(window, className, sizeof className);
  // #32770 is the dialog class; also requiring a Retry button singles out this message box among
  // other dialogs.
  return lstrcmpA(className, "#32770") == 0 && GetDlgItem(window, IDRETRY) != nullptr;
}

LRESULT CALLBACK OpeningHook(int code, WPARAM wParam, LPARAM lParam) {
  const HHOOK hook = openingHook;
  if (code == HCBT_ACTIVATE && IsMessageBox(reinterpret_cast<HWND>(wParam))) {
    // Cleared before unhooking, so CommandErrorReport does not unhook it a second time.
    openingHook = nullptr;
    UnhookWindowsHookEx(hook);
    DropRetry(reinterpret_cast<HWND>(wParam));
    return 0;
  }
  return CallNextHookEx(hook, code, wParam, lParam);
}

}  // namespace

ErrorChoice CommandErrorReport(HWND owner, const std::string& text) {
  openingHook = SetWindowsHookExA(WH_CBT, OpeningHook, nullptr, GetCurrentThreadId());
  const int choice = MessageBoxA(owner, text.c_str(), kErrorReportCaption,
                                 MB_ABORTRETRYIGNORE | MB_ICONERROR | MB_DEFBUTTON3);
  // Still set when no matching box activated, so the hook is removed here instead.
  if (openingHook != nullptr) {
    UnhookWindowsHookEx(openingHook);
    openingHook = nullptr;
  }
  return choice == IDABORT ? ErrorChoice::kAbort : ErrorChoice::kIgnore;
}

}  // namespace vantrel
