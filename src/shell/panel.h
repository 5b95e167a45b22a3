#pragma once
#include <windows.h>

namespace vantrel {

// A plain child window that fills itself with one colour: the backing panel behind the player
// and the hidden marker panel of window dragging.
HWND CreatePanel(HWND parent, COLORREF colour, bool visible);
void SetPanelColour(HWND panel, COLORREF colour);
COLORREF PanelColour(HWND panel);

}  // namespace vantrel
