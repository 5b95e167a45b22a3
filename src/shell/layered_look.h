#pragma once
#include <windows.h>

namespace vantrel {

// Translucency and colour key of the main window; either one makes it a layered window.
struct LayeredLook {
  bool alphaBlend = false;
  BYTE alpha = 255;
  bool colourKeyOn = false;
  COLORREF colourKey = 0;
};

}  // namespace vantrel
