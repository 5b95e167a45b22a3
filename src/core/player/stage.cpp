/*
 * Converts the Stage.scaleMode, Stage.align and _quality settings between text and values, and
 * places a movie inside a display. Each name table serves both parsing, which matches names
 * ignoring ASCII case, and naming. ComputeStageLayout first picks the scale for the mode. It then
 * splits the leftover space on each axis by the align flags through AlignedOffset.
 */
#include "core/player/stage.h"

#include <algorithm>

#include "core/text/ascii.h"

namespace vantrel::player {
namespace {

struct ModeName {
  ScaleMode mode;
  const char* name;
};

constexpr ModeName kModeNames[] = {{ScaleMode::ShowAll, "showAll"},
                                   {ScaleMode::ExactFit, "exactFit"},
                                   {ScaleMode::NoBorder, "noBorder"},
                                   {ScaleMode::NoScale, "noScale"}};

struct QualityEntry {
  Quality quality;
  const char* name;
};

constexpr QualityEntry kQualityNames[] = {{Quality::Low, "LOW"},
                                          {Quality::Medium, "MEDIUM"},
                                          {Quality::High, "HIGH"},
                                          {Quality::Best, "BEST"}};

// The free space an edge alignment leaves on one axis goes before, after or half on each side.
double AlignedOffset(double space, bool first, bool last) {
  // The first-edge test runs before the last-edge test, so with both flags set all the space goes
  // after the movie.
  if (first) return 0;
  if (last) return space;
  // Negative space, which NoBorder gives when the scaled movie overflows, is split too: -200 gives
  // -100.
  return space / 2;
}

}  // namespace

std::optional<ScaleMode> ParseScaleMode(std::string_view text) {
  for (const ModeName& entry : kModeNames)
    if (AsciiEqualNoCase(text, entry.name)) return entry.mode;
  return std::nullopt;
}

std::optional<Quality> ParseQuality(std::string_view text) {
  for (const QualityEntry& entry : kQualityNames)
    if (AsciiEqualNoCase(text, entry.name)) return entry.quality;
  return std::nullopt;
}

std::string QualityName(Quality quality) {
  for (const QualityEntry& entry : kQualityNames)
    if (entry.quality == quality) return entry.name;
  // Values outside the table are named HIGH.
  return "HIGH";
}

std::string ScaleModeName(ScaleMode mode) {
  for (const ModeName& entry : kModeNames)
    if (entry.mode == mode) return entry.name;
  // Values outside the table are named showAll.
  return "showAll";
}

uint8_t ParseStageAlign(std::string_view text) {
  // Repeated letters set the same flag again, so "LLT" gives the same 3 as "LT", and a text with
  // none of the letters gives 0.
  uint8_t align = 0;
  for (char c : text) {
    switch (c) {
      case 'L':
      case 'l':
        align |= kAlignLeft;
        break;
      case 'T':
      case 't':
        align |= kAlignTop;
        break;
      case 'R':
      case 'r':
        align |= kAlignRight;
        break;
      case 'B':
      case 'b':
        align |= kAlignBottom;
        break;
      default:
        break;
    }
  }
  return align;
}

std::string StageAlignName(uint8_t align) {
  // Flags 3 give "LT"; bits outside the four flags are left out.
  std::string name;
  if (align & kAlignLeft) name += 'L';
  if (align & kAlignTop) name += 'T';
  if (align & kAlignRight) name += 'R';
  if (align & kAlignBottom) name += 'B';
  return name;
}

StageLayout ComputeStageLayout(double movieWidth, double movieHeight, double displayWidth,
                               double displayHeight, ScaleMode mode, uint8_t align) {
  StageLayout layout;
  // The negated tests also turn away NaN and negative sizes, since every comparison with NaN is
  // false.
  if (!(movieWidth > 0) || !(movieHeight > 0) || !(displayWidth > 0) || !(displayHeight > 0))
    return layout;
  double sx = displayWidth / movieWidth, sy = displayHeight / movieHeight;
  switch (mode) {
    case ScaleMode::ExactFit:
      layout.scaleX = sx;
      layout.scaleY = sy;
      // ExactFit fills the display on both axes, so no space is left to align.
      return layout;
    case ScaleMode::ShowAll:
      // Movie 550x400 in display 1100x600 gives sx 2 and sy 1.5, so the scale is 1.5. That leaves
      // 275 spare units across, and offsetX is 137.5 when neither left nor right is set.
      layout.scaleX = layout.scaleY = std::min(sx, sy);
      break;
    case ScaleMode::NoBorder:
      // The larger factor covers the display and crops the rest: the same sizes give scale 2, and
      // offsetY -100 when neither top nor bottom is set.
      layout.scaleX = layout.scaleY = std::max(sx, sy);
      break;
    // NoScale keeps scale 1 and only aligns.
    case ScaleMode::NoScale:
      break;
  }
  layout.offsetX = AlignedOffset(displayWidth - movieWidth * layout.scaleX, align & kAlignLeft,
                                 align & kAlignRight);
  layout.offsetY = AlignedOffset(displayHeight - movieHeight * layout.scaleY, align & kAlignTop,
                                 align & kAlignBottom);
  return layout;
}

}  // namespace vantrel::player
