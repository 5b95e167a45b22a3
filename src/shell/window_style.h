#pragma once
#include <windows.h>

#include "core/settings/settings_meaning.h"

namespace vantrel {

struct WindowStyle {
  DWORD style = 0;
  DWORD exStyle = 0;
};

// The main window's style bits for a border style. Without a title bar the window is a pop-up
// and loses the dialog frame, so no caption is drawn while a plain border remains.
WindowStyle WindowStyleFor(Border border, bool noTitleBar);

// Replaces the border bits of a live window and has the frame redrawn.
void ApplyWindowStyle(HWND window, const WindowStyle& wanted);

}  // namespace vantrel
