/*
 * Converts between a movie's device arguments and Windows device values. Joystick buttons become
 * mouse and key steps, and a joystick position becomes a pointer position in the window's client
 * area. The sound control's volume and balance are mapped to and from the wave-out channel pair
 * and its 32-bit packed value. Printed text is split into lines and laid out on pages, and a CD
 * door argument gives a drive letter. The functions share no state and may be called in any order.
 */
#include "core/media/device_mapping.h"

#include <algorithm>

#include "core/media/placement.h"

namespace vantrel {
namespace {

constexpr std::uint8_t kSpaceKey = 0x20;
constexpr std::uint8_t kKeyA = 0x41;
constexpr std::uint8_t kKeyS = 0x53;
constexpr int kBalanceCentre = 50;
constexpr long double kFullChannel = 0xFFFF;

// ((p × c) / (max × c)) × c, rounded: p × c in 32 bits, max × c in 64, the rest extended.
int ScaleToClient(std::uint32_t position, std::uint32_t max, int client) {
  // Example: position 32768, max 65535, client 640 gives 20971520 / 41942400 × 640 ≈ 320.005, so
  // 320.
  const auto product = static_cast<std::int32_t>(static_cast<std::int64_t>(position) * client);
  const std::int64_t range = static_cast<std::int64_t>(max) * client;
  return RoundHalfEven(static_cast<long double>(product) / static_cast<long double>(range) *
                       client);
}

}  // namespace

std::vector<InputStep> JoystickPressSteps(const JoystickButtons& held) {
  using Kind = InputStep::Kind;
  struct Button {
    bool held;
    bool mouse;
    std::uint8_t key;
  };
  const Button buttons[] = {{held.button1, true, 0},
                            {held.button2, false, kSpaceKey},
                            {held.button3, false, kKeyA},
                            {held.button4, false, kKeyS}};
  std::vector<InputStep> steps;
  for (const Button& b : buttons) {
    // Mouse steps carry key 0; every press comes before any release, so all held buttons are down
    // together.
    if (b.held) steps.push_back({b.mouse ? Kind::kLeftButtonDown : Kind::kKeyDown, b.key});
  }
  for (const Button& b : buttons) {
    if (b.held) steps.push_back({b.mouse ? Kind::kLeftButtonUp : Kind::kKeyUp, b.key});
  }
  return steps;
}

std::optional<ScreenPoint> JoystickPointer(std::uint32_t x, std::uint32_t y, std::uint32_t xMax,
                                           std::uint32_t yMax, const WindowFrame& window) {
  // A zero range or client size would divide by zero in ScaleToClient, so these cases give
  // nothing.
  if (window.clientWidth <= 0 || window.clientHeight <= 0 || xMax == 0 || yMax == 0) {
    return std::nullopt;
  }
  return ScreenPoint{window.left + ScaleToClient(x, xMax, window.clientWidth),
                     window.top + window.height - window.clientHeight - 3 +
                         ScaleToClient(y, yMax, window.clientHeight)};
}

int WaveVolumeOfArgument(std::int32_t argument) {
  // 200 becomes 127, and 300 keeps its low byte 44.
  return std::min(static_cast<int>(argument & 0xFF), kMaxWaveVolume);
}

int WaveBalanceOfArgument(std::int32_t argument) {
  // 200 keeps its low 7 bits 72; 120 becomes 100.
  return std::min(static_cast<int>(argument & 0x7F), kMaxWaveBalance);
}

WaveChannels ChannelsOf(const VolumeAndBalance& setting) {
  const long double full = kFullChannel * setting.volume / kMaxWaveVolume;
  long double left = full;
  long double right = full;
  // Only the quieter side is scaled. Volume 127 and balance 25 give left 65535 and right 65535 ×
  // 25 / 50 = 32767.5, so 32768.
  if (setting.balance < kBalanceCentre) right = full * setting.balance / kBalanceCentre;
  if (setting.balance > kBalanceCentre) {
    left = full * (kMaxWaveBalance - setting.balance) / kBalanceCentre;
  }
  return {static_cast<std::uint16_t>(RoundHalfEven(left)),
          static_cast<std::uint16_t>(RoundHalfEven(right))};
}

VolumeAndBalance VolumeAndBalanceOf(const WaveChannels& channels) {
  const int louder = std::max(channels.left, channels.right);
  VolumeAndBalance setting;
  // The volume follows the louder channel, so it does not change with the balance.
  setting.volume = RoundHalfEven(static_cast<long double>(louder) * kMaxWaveVolume / kFullChannel);
  // Silence or equal channels keep the default balance of 50.
  if (louder == 0 || channels.left == channels.right) return setting;
  if (channels.left > channels.right) {
    // Left 65535 and right 32768 give 32768 × 50 / 65535 ≈ 25.0, so 25, which is the inverse of
    // ChannelsOf.
    setting.balance =
        RoundHalfEven(static_cast<long double>(channels.right) * kBalanceCentre / channels.left);
  } else {
    setting.balance = kMaxWaveBalance - RoundHalfEven(static_cast<long double>(channels.left) *
                                                      kBalanceCentre / channels.right);
  }
  return setting;
}

std::uint32_t WaveOutVolumeValue(std::int32_t left, std::int32_t right) {
  // The sum is unsigned and wraps modulo 2^32, so left 0x10000 with right 0 reads back as right 1
  // and left 0.
  return static_cast<std::uint32_t>(left) + static_cast<std::uint32_t>(right) * 65536u;
}

std::vector<std::string> PrintLines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n') continue;
    lines.emplace_back(text.substr(start, i - start));
    // CR LF counts as one break, but CR CR or LF LF are two, with an empty line between them.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  // A final break adds no empty line, and empty text gives no lines: "a\r\nb\n" gives "a" and "b".
  if (start < text.size()) lines.emplace_back(text.substr(start));
  return lines;
}

std::vector<PrintedLine> PrintLayout(const std::vector<int>& lineHeights, int pageHeight) {
  std::vector<PrintedLine> placed;
  int page = 0;
  int top = lineHeights.empty() ? 0 : lineHeights.front();
  for (std::size_t i = 0; i < lineHeights.size(); ++i) {
    if (i > 0) top += lineHeights[i - 1];
    if (i > 0 && top + lineHeights[i] > pageHeight) {
      ++page;
      top = lineHeights[i];
    }
    placed.push_back({page, top});
  }
  return placed;
}

std::optional<char> CdDriveLetter(std::string_view argument) {
  if (argument.empty()) return std::nullopt;
  char letter = argument.front();
  // Only ASCII a to z are raised; any other first character is returned as it is, and the rest of
  // the argument is ignored.
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
  return letter;
}

}  // namespace vantrel
