/*
 * Names the 1-based position of each of the 34 values in the settings record, so the reader, the
 * checker and the key table refer to lines by name and not by bare number. kCount equals the last
 * position and is the exact line count a record must have.
 */
#pragma once

namespace vantrel::settings_line {

// Positions of the values in the settings record, counted from 1.
inline constexpr int kTransparentBackground = 1;
inline constexpr int kBorder = 2;
inline constexpr int kTitle = 3;
inline constexpr int kStayOnTop = 4;
inline constexpr int kSizeMode = 5;
inline constexpr int kHeight = 6;
inline constexpr int kWidth = 7;
inline constexpr int kPosition = 8;
inline constexpr int kTop = 9;
inline constexpr int kLeft = 10;
inline constexpr int kQuality = 11;
inline constexpr int kPlayerMenu = 12;
inline constexpr int kLeftButton = 13;
inline constexpr int kRightButton = 14;
inline constexpr int kClosing = 15;
inline constexpr int kTranslucent = 16;
inline constexpr int kOpacity = 17;
inline constexpr int kFadeIn = 18;
inline constexpr int kFadeInStep = 19;
inline constexpr int kFadeOut = 20;
inline constexpr int kFadeOutStep = 21;
inline constexpr int kBase = 22;
inline constexpr int kExactFit = 23;
inline constexpr int kNoScale = 24;
inline constexpr int kBackingColour = 25;
inline constexpr int kBackgroundColour = 26;
// No reader in the settings meaning looks at this position, but it still counts towards kCount.
inline constexpr int kUnused27 = 27;
inline constexpr int kTrayIcon = 28;
inline constexpr int kNoTaskbarButton = 29;
inline constexpr int kNoTitleBar = 30;
// Empty (the example) or any code but "STD0": the standard projector's commands are served.
inline constexpr int kStandardCommands = 31;
inline constexpr int kUnused32 = 32;
inline constexpr int kLoop = 33;
inline constexpr int kReinstall = 34;

inline constexpr int kCount = 34;

}  // namespace vantrel::settings_line
