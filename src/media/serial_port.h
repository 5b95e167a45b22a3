#pragma once
#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/media/serial_settings.h"

namespace vantrel {

// The line settings as the system's device control block holds them; other fields are kept.
void FillDcb(const SerialSettings& settings, DCB& dcb);

// The serial port (CiaComPort1): one port opened exclusively and overlapped, with a reader thread
// that hands what arrives to the main thread, one arrival at a time, waiting until it has been
// taken. When the port goes away under it (a USB adapter pulled), the reader hands over the loss
// and ends; the port then counts as closed.
class SerialPort {
 public:
  struct Events {
    std::function<void(std::string_view bytes)> received;  // on the main thread
    std::function<void()> lost;                            // on the main thread
  };

  explicit SerialPort(Events events);
  ~SerialPort();
  SerialPort(const SerialPort&) = delete;
  SerialPort& operator=(const SerialPort&) = delete;

  // Changed by the commands; ApplySettings gives the line settings to an open port.
  SerialSettings& Settings() { return settings_; }
  const SerialSettings& Settings() const { return settings_; }
  void ApplySettings();

  // Opens the port of the settings unless one is open. Throws Failure "Cannot open port '"
  // + device name + "'" when it cannot be opened or does not take the settings.
  void Open();
  // Stops and joins the reader thread and closes the port; nothing when closed.
  void Close();
  bool IsOpen() const;

  // Throw Failure "Port not open" when closed, or the system's reason when the port refuses.
  void Send(std::string_view bytes);
  void EscapeFunction(DWORD code);

  // Numbers of the ports from 1 to `last` that can be opened or are in use.
  static std::vector<int> PresentPorts(int last);

  struct Session;

 private:
  void Join(std::shared_ptr<Session>& session);
  void JoinRetired();
  Session& OpenSession() const;

  Events events_;
  SerialSettings settings_;
  std::shared_ptr<Session> session_;
  // Sessions closed from inside one of their own hand-offs: joined once those have returned.
  std::vector<std::shared_ptr<Session>> retired_;
};

}  // namespace vantrel
