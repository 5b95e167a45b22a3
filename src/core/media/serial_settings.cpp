/*
 * Maps the exact option words of the serial commands to settings values, and builds the port's
 * device name and the list text of present ports. Each parser returns nothing for an unknown word,
 * so the caller can keep the old value.
 */
#include "core/media/serial_settings.h"

namespace vantrel {

std::optional<SerialParity> ParityOfWord(std::string_view word) {
  if (word == "N") return SerialParity::kNone;
  if (word == "O") return SerialParity::kOdd;
  if (word == "E") return SerialParity::kEven;
  if (word == "M") return SerialParity::kMark;
  if (word == "S") return SerialParity::kSpace;
  return std::nullopt;
}

std::optional<SerialStopBits> StopBitsOfWord(std::string_view word) {
  if (word == "1") return SerialStopBits::kOne;
  if (word == "1.5") return SerialStopBits::kOneAndHalf;
  if (word == "2") return SerialStopBits::kTwo;
  return std::nullopt;
}

std::optional<DtrControl> DtrControlOfWord(std::string_view word) {
  if (word == "disable") return DtrControl::kDisable;
  if (word == "enable") return DtrControl::kEnable;
  if (word == "handshake") return DtrControl::kHandshake;
  return std::nullopt;
}

std::optional<RtsControl> RtsControlOfWord(std::string_view word) {
  if (word == "disable") return RtsControl::kDisable;
  if (word == "enable") return RtsControl::kEnable;
  if (word == "handshake") return RtsControl::kHandshake;
  if (word == "toggle") return RtsControl::kToggle;
  return std::nullopt;
}

bool ApplyFlowWord(SerialSettings& settings, std::string_view word) {
  bool hardware = word == "HARDWARE";
  // The word is checked before any switch is written, so an unknown word leaves all three as they
  // were. "HARDWARE" sets both CTS and DSR flow and clears XON/XOFF, "XONXOFF" does the reverse,
  // and "OFF" clears all three.
  if (word != "OFF" && word != "XONXOFF" && !hardware) return false;
  settings.txCtsFlow = hardware;
  settings.txDsrFlow = hardware;
  settings.xonXoff = word == "XONXOFF";
  return true;
}

std::optional<bool> SwitchOfWord(std::string_view word) {
  if (word == "true") return true;
  if (word == "false") return false;
  return std::nullopt;
}

std::string SerialDeviceName(int port) {
  // The literal holds backslash, backslash, dot, backslash, so port 12 gives \\.\COM12.
  return "\\\\.\\COM" + std::to_string(port);
}

std::string PortListText(const std::vector<int>& ports) {
  std::string text;
  for (int port : ports) {
    if (!text.empty()) text += ',';
    // Ports {1, 3} give "COM1,COM3", and an empty list gives an empty text.
    text += "COM" + std::to_string(port);
  }
  return text;
}

}  // namespace vantrel
