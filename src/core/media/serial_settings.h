#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

enum class SerialParity { kNone, kOdd, kEven, kMark, kSpace };
enum class SerialStopBits { kOne, kOneAndHalf, kTwo };
enum class DtrControl { kDisable, kEnable, kHandshake };
enum class RtsControl { kDisable, kEnable, kHandshake, kToggle };

// The serial port's settings (CiaComPort1), with the values it is designed with. Commands change
// single settings; the rest keep their last values, open or closed.
struct SerialSettings {
  int port = 7;
  int baudrate = 2400;
  int byteSize = 8;
  SerialParity parity = SerialParity::kNone;
  SerialStopBits stopBits = SerialStopBits::kOne;
  DtrControl rxDtrControl = DtrControl::kEnable;
  RtsControl rxRtsControl = RtsControl::kEnable;
  bool txCtsFlow = false;
  bool txDsrFlow = false;
  bool xonXoff = false;
  bool lineMode = false;
  std::string lineEnd = "\r\n";
  bool rxThresholdUse = false;
  int rxThresholdAmount = 0;
};

// The receive and send buffers of the port; also the most a piece of received data may hold
// (a line without its end, or a block) before it goes to the movie as it is.
inline constexpr std::size_t kSerialBufferBytes = 8192;

// The option words of the serial commands, compared exactly; an unknown word gives nothing and
// the setting stays as it was.
std::optional<SerialParity> ParityOfWord(std::string_view word);
std::optional<SerialStopBits> StopBitsOfWord(std::string_view word);
std::optional<DtrControl> DtrControlOfWord(std::string_view word);
std::optional<RtsControl> RtsControlOfWord(std::string_view word);
// "OFF", "XONXOFF" or "HARDWARE" set the three flow-control switches; false for any other word.
bool ApplyFlowWord(SerialSettings& settings, std::string_view word);
// "true" or "false"; nothing for any other word.
std::optional<bool> SwitchOfWord(std::string_view word);

// The device name of a port number: "\\.\COM" + number.
std::string SerialDeviceName(int port);

// The port list: "COM" + number for each present port, joined by ",".
std::string PortListText(const std::vector<int>& ports);

}  // namespace vantrel
