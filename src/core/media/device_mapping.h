#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

// One step of the input a joystick button press makes.
struct InputStep {
  enum class Kind { kLeftButtonDown, kLeftButtonUp, kKeyDown, kKeyUp };
  Kind kind;
  std::uint8_t virtualKey = 0;  // for the key steps

  bool operator==(const InputStep&) const = default;
};

// Joystick buttons 1 to 4 as the press event reports them (all held at that moment).
struct JoystickButtons {
  bool button1 = false;
  bool button2 = false;
  bool button3 = false;
  bool button4 = false;
};

// A complete click or key stroke for every button held: button 1 the left mouse button, 2 Space,
// 3 "A", 4 "S"; first every press in that order, then every release in the same order.
std::vector<InputStep> JoystickPressSteps(const JoystickButtons& held);

struct WindowFrame {
  int left = 0, top = 0, width = 0, height = 0;  // the window's outer rectangle
  int clientWidth = 0, clientHeight = 0;
};

struct ScreenPoint {
  int x = 0, y = 0;
  bool operator==(const ScreenPoint&) const = default;
};

// Where a joystick position puts the pointer: its full range maps onto the window's client
// width and height, the vertical origin at the window's top plus its non-client height minus 3.
// Nothing when the window has no client area or the joystick reports no range.
std::optional<ScreenPoint> JoystickPointer(std::uint32_t x, std::uint32_t y, std::uint32_t xMax,
                                           std::uint32_t yMax, const WindowFrame& window);

// Wave-output volume: the two channels of the device (0 to 0xFFFF each), and the sound control's
// view of them, a volume from 0 to 127 and a balance from 0 (left only) to 100 (right only), 50
// for both equal.
struct WaveChannels {
  std::uint16_t left = 0, right = 0;
  bool operator==(const WaveChannels&) const = default;
};
struct VolumeAndBalance {
  int volume = 0, balance = 50;
  bool operator==(const VolumeAndBalance&) const = default;
};
inline constexpr int kMaxWaveVolume = 127;
inline constexpr int kMaxWaveBalance = 100;

// The volume and balance arguments reach the control as one byte; a balance keeps its low 7 bits.
// Values past the scale's end count as its end.
int WaveVolumeOfArgument(std::int32_t argument);
int WaveBalanceOfArgument(std::int32_t argument);
WaveChannels ChannelsOf(const VolumeAndBalance& setting);
VolumeAndBalance VolumeAndBalanceOf(const WaveChannels& channels);
// The device value of waveOutSetVolume: left + right × 65536, in 32 bits; a left value above
// 0xFFFF spills into the right channel.
std::uint32_t WaveOutVolumeValue(std::int32_t left, std::int32_t right);
inline WaveChannels ChannelsOfValue(std::uint32_t value) {
  return {static_cast<std::uint16_t>(value & 0xFFFF), static_cast<std::uint16_t>(value >> 16)};
}

// The lines of a text to print: split at carriage return, line feed or both together.
std::vector<std::string> PrintLines(std::string_view text);

// The page and top of each printed line: the first line one line height below the page top,
// each next one below the previous by its own height, a new page when it would pass the page
// height.
struct PrintedLine {
  int page = 0;
  int top = 0;
  bool operator==(const PrintedLine&) const = default;
};
std::vector<PrintedLine> PrintLayout(const std::vector<int>& lineHeights, int pageHeight);

// The drive letter of a CD door command: the argument's first character in upper case; nothing
// for an empty argument.
std::optional<char> CdDriveLetter(std::string_view argument);

}  // namespace vantrel
