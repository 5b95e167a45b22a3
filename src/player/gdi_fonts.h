#pragma once
#include <windows.h>

#include <map>
#include <memory>
#include <string>

#include "core/render/font_face.h"

namespace vantrel {

// The system's fonts through GDI: glyph outlines from GetGlyphOutline, unhinted, in the renderer's
// em square. Families the system lacks are replaced as GDI replaces them (the font substitutes
// of the registry). Used on the thread that made it.
class GdiFonts : public render::DeviceFonts {
 public:
  GdiFonts();
  ~GdiFonts() override;
  GdiFonts(const GdiFonts&) = delete;
  GdiFonts& operator=(const GdiFonts&) = delete;

  std::shared_ptr<render::FontFace> Find(std::string_view family, bool bold,
                                         bool italic) override;

 private:
  HDC dc_;
  std::map<std::string, std::shared_ptr<render::FontFace>> faces_;
};

}  // namespace vantrel
