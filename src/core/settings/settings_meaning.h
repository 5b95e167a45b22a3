#pragma once
#include <cstdint>
#include <string>

#include "core/settings/settings_record.h"

namespace vantrel {

enum class Border { kSizeable, kSingle, kDialog, kTool, kSizeableTool, kNone };
enum class SizeMode { kDesign, kMaximised, kMinimised, kMovie, kCustom };
enum class Placement { kDesktopCentre, kScreenCentre, kCustom };
enum class LeftButton { kMovie, kDrag, kNoInput };
enum class RightButton { kPlayer, kDrag, kHostMenu };
enum class CloseRule { kEscape, kNoEscape, kExitCommandOnly };

// What each line of a record asks for. Codes that match no listed value take the "other" meaning;
// numbers and colours are converted, lines 6 and 7 only with a custom size.
struct SettingsMeaning {
  // The lines read, counted from 1: the ones after it are missing from the record, or come after
  // a line that did not convert. Their values keep the defaults below and mean nothing.
  int linesRead = 0;

  bool transparentBackground = false;
  Border border = Border::kSizeable;
  std::string title;
  bool stayOnTop = false;
  SizeMode sizeMode = SizeMode::kDesign;
  std::int32_t height = 0;
  std::int32_t width = 0;
  Placement placement = Placement::kDesktopCentre;
  std::int32_t top = 0;
  std::int32_t left = 0;
  bool lowQuality = false;
  bool playerMenu = false;
  LeftButton leftButton = LeftButton::kMovie;
  RightButton rightButton = RightButton::kPlayer;
  CloseRule closeRule = CloseRule::kEscape;
  bool translucent = false;
  std::int32_t opacity = 0;
  bool fadeIn = false;
  std::int32_t fadeInStep = 0;
  bool fadeOut = false;
  std::int32_t fadeOutStep = 0;
  std::string base;  // empty: none
  bool exactFit = false;
  bool noScale = false;
  bool keepBackingColour = false;
  std::int32_t backingColour = 0;
  std::string background;  // given to the player unchanged
  std::int32_t colourKey = 0;
  bool trayIcon = false;
  bool taskbarButton = true;
  bool titleBar = true;
  // The standard projector's fscommands (quit, fullscreen, exec, ...) are served.
  bool standardCommands = true;
  bool loop = false;
  bool reinstall = false;
};

// Reads the lines that exist, in line order; the first line that does not convert throws Failure.
SettingsMeaning ReadSettingsMeaning(const SettingsRecord& record);

// The same, but the first line that does not convert ends the reading: linesRead stops before it
// and its failure text goes to `failure` (left empty when every line converts).
SettingsMeaning ReadSettingsMeaning(const SettingsRecord& record, std::string& failure);

}  // namespace vantrel
