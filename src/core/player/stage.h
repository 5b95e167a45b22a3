#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vantrel::player {

// How the movie fills the player's display (Stage.scaleMode).
enum class ScaleMode : uint8_t { ShowAll, ExactFit, NoBorder, NoScale };

// The player's rendering quality (_quality): LOW draws without anti-aliasing.
enum class Quality : uint8_t { Low, Medium, High, Best };

// "LOW", "MEDIUM", "HIGH", "BEST" in any letter case; nothing for other words.
std::optional<Quality> ParseQuality(std::string_view text);
std::string QualityName(Quality quality);

// Stage.align as flags; left wins over right and top over bottom when both are given.
enum StageAlignFlags : uint8_t { kAlignLeft = 1, kAlignTop = 2, kAlignRight = 4, kAlignBottom = 8 };

// "showAll", "exactFit", "noBorder", "noScale" in any letter case; nothing for other words.
std::optional<ScaleMode> ParseScaleMode(std::string_view text);
std::string ScaleModeName(ScaleMode mode);
// Every letter T, B, L or R of the text (any case) sets its edge; other characters are ignored.
uint8_t ParseStageAlign(std::string_view text);
// The edges in the order the player reports them: L, T, R, B.
std::string StageAlignName(uint8_t align);

// Where movie pixels land in the display: display = movie * scale + offset.
struct StageLayout {
  double scaleX = 1, scaleY = 1;
  double offsetX = 0, offsetY = 0;

  double ToMovieX(double displayX) const { return (displayX - offsetX) / scaleX; }
  double ToMovieY(double displayY) const { return (displayY - offsetY) / scaleY; }
};

// The layout of a movie of the given size in a display of the given size. Empty sizes give
// the identity, so nothing divides by zero.
StageLayout ComputeStageLayout(double movieWidth, double movieHeight, double displayWidth,
                               double displayHeight, ScaleMode mode, uint8_t align);

}  // namespace vantrel::player
