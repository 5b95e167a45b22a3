#include "media/serial_port.h"

#include <algorithm>
#include <atomic>
#include <thread>

#include "core/failure.h"
#include "platform/main_thread.h"
#include "platform/system_error.h"

namespace vantrel {
namespace {

// How often the reader looks at the input queue (and for a stop).
constexpr DWORD kPollMs = 10;
// Every other wait of the reader and the writer gives up after this long.
constexpr DWORD kWaitMs = 5000;
// Close waits this long for the reader thread before it gives up on it.
constexpr unsigned kStopTimeoutMs = 10000;

BYTE ParityCode(SerialParity parity) {
  switch (parity) {
    case SerialParity::kOdd:
      return ODDPARITY;
    case SerialParity::kEven:
      return EVENPARITY;
    case SerialParity::kMark:
      return MARKPARITY;
    case SerialParity::kSpace:
      return SPACEPARITY;
    case SerialParity::kNone:
      break;
  }
  return NOPARITY;
}

BYTE StopBitsCode(SerialStopBits stopBits) {
  switch (stopBits) {
    case SerialStopBits::kOneAndHalf:
      return ONE5STOPBITS;
    case SerialStopBits::kTwo:
      return TWOSTOPBITS;
    case SerialStopBits::kOne:
      break;
  }
  return ONESTOPBIT;
}

DWORD DtrCode(DtrControl control) {
  switch (control) {
    case DtrControl::kDisable:
      return DTR_CONTROL_DISABLE;
    case DtrControl::kHandshake:
      return DTR_CONTROL_HANDSHAKE;
    case DtrControl::kEnable:
      break;
  }
  return DTR_CONTROL_ENABLE;
}

DWORD RtsCode(RtsControl control) {
  switch (control) {
    case RtsControl::kDisable:
      return RTS_CONTROL_DISABLE;
    case RtsControl::kHandshake:
      return RTS_CONTROL_HANDSHAKE;
    case RtsControl::kToggle:
      return RTS_CONTROL_TOGGLE;
    case RtsControl::kEnable:
      break;
  }
  return RTS_CONTROL_ENABLE;
}

// Throws the system's reason when the port does not take the settings.
void ApplyToPort(HANDLE port, const SerialSettings& settings) {
  DCB dcb{};
  dcb.DCBlength = sizeof dcb;
  if (!GetCommState(port, &dcb)) throw Failure(SystemErrorText(GetLastError()));
  FillDcb(settings, dcb);
  if (!SetCommState(port, &dcb)) throw Failure(SystemErrorText(GetLastError()));
}

void PrepareOpenedPort(HANDLE port, const SerialSettings& settings) {
  SetupComm(port, kSerialBufferBytes, kSerialBufferBytes);
  ApplyToPort(port, settings);
  // Reads return at once with what has arrived; a write that flow control holds back fails
  // after kWaitMs instead of waiting for ever.
  COMMTIMEOUTS timeouts{MAXDWORD, 0, 0, 0, kWaitMs};
  if (!SetCommTimeouts(port, &timeouts)) throw Failure(SystemErrorText(GetLastError()));
}

class Event {
 public:
  Event() : handle_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
  ~Event() {
    if (handle_) CloseHandle(handle_);
  }
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;
  HANDLE Handle() const { return handle_; }

 private:
  HANDLE handle_;
};

}  // namespace

void FillDcb(const SerialSettings& settings, DCB& dcb) {
  dcb.BaudRate = static_cast<DWORD>(settings.baudrate);
  dcb.ByteSize = static_cast<BYTE>(settings.byteSize);
  dcb.Parity = ParityCode(settings.parity);
  dcb.fParity = settings.parity != SerialParity::kNone;
  dcb.StopBits = StopBitsCode(settings.stopBits);
  dcb.fBinary = TRUE;
  dcb.fDtrControl = DtrCode(settings.rxDtrControl);
  dcb.fRtsControl = RtsCode(settings.rxRtsControl);
  dcb.fOutxCtsFlow = settings.txCtsFlow;
  dcb.fOutxDsrFlow = settings.txDsrFlow;
  dcb.fOutX = settings.xonXoff;
  dcb.fInX = settings.xonXoff;
  dcb.fTXContinueOnXoff = FALSE;
  dcb.fDsrSensitivity = FALSE;
}

struct SerialPort::Session {
  HANDLE port = INVALID_HANDLE_VALUE;
  Event stop;
  std::atomic<bool> lost = false;
  std::atomic<bool> ended = false;
  std::thread thread;

  ~Session() {
    if (port != INVALID_HANDLE_VALUE) CloseHandle(port);
  }

  // Reads until stopped or until the port fails; each arrival goes to the main thread. The
  // input queue is polled rather than waited on with WaitCommEvent or a pending read: not every
  // serial driver completes those (pseudo-terminals under Wine do not), all report the queue.
  void Read(const Events& events) {
    std::string buffer(kSerialBufferBytes, '\0');
    while (WaitForSingleObject(stop.Handle(), kPollMs) == WAIT_TIMEOUT) {
      DWORD got = 0;
      if (!ReadWaiting(buffer, got)) {
        // Marked on the main thread, so that a command that finds the port closed finds the
        // loss handled too.
        Hand([&] {
          lost = true;
          events.lost();
        });
        lost = true;
        break;
      }
      if (got > 0) Hand([&] { events.received(std::string_view(buffer.data(), got)); });
    }
    ended = true;
  }

  // Reads what waits in the input queue, none when it is empty; false when the port failed.
  bool ReadWaiting(std::string& buffer, DWORD& got) {
    DWORD errors = 0;
    COMSTAT status{};
    if (!ClearCommError(port, &errors, &status)) return false;
    if (status.cbInQue == 0) return true;
    Event done;
    OVERLAPPED overlapped{};
    overlapped.hEvent = done.Handle();
    const DWORD wanted = std::min<DWORD>(status.cbInQue, static_cast<DWORD>(buffer.size()));
    if (ReadFile(port, buffer.data(), wanted, &got, &overlapped)) return true;
    if (GetLastError() != ERROR_IO_PENDING) return false;
    if (WaitForSingleObject(done.Handle(), kWaitMs) != WAIT_OBJECT_0) {
      CancelIo(port);
      WaitForSingleObject(done.Handle(), kWaitMs);
      return false;
    }
    return GetOverlappedResult(port, &overlapped, &got, FALSE) != FALSE;
  }

  template <typename Work>
  void Hand(const Work& work) {
    try {
      RunOnMainThread(work);
    } catch (...) {
      // The movie refused the variable, or the program is ending: the arrival is dropped.
    }
  }
};

SerialPort::SerialPort(Events events) : events_(std::move(events)) {}

SerialPort::~SerialPort() {
  try {
    Close();
    JoinRetired();
  } catch (const Failure&) {
    // Nothing more can be done as the program ends.
  }
  // Closed from inside a hand-off that is still running as the program ends: the reader ends by
  // itself once it returns.
  for (std::shared_ptr<Session>& session : retired_) session->thread.detach();
}

void SerialPort::ApplySettings() {
  if (!IsOpen()) return;
  ApplyToPort(session_->port, settings_);
}

bool SerialPort::IsOpen() const {
  return session_ && !session_->lost;
}

void SerialPort::Open() {
  JoinRetired();
  if (session_ && session_->lost) Close();
  if (session_) {
    ApplySettings();
    return;
  }
  const std::string device = SerialDeviceName(settings_.port);
  auto session = std::make_shared<Session>();
  session->port = CreateFileA(device.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                              OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
  try {
    if (session->port == INVALID_HANDLE_VALUE) throw Failure("");
    PrepareOpenedPort(session->port, settings_);
  } catch (const Failure&) {
    throw Failure("Cannot open port '" + device + "'");
  }
  session->thread = std::thread([session, events = events_] { session->Read(events); });
  session_ = std::move(session);
}

void SerialPort::Close() {
  JoinRetired();
  if (!session_) return;
  std::shared_ptr<Session> session = std::move(session_);
  SetEvent(session->stop.Handle());
  if (MainThreadIsRunningCallOf(session->thread.get_id())) {
    // Closed from inside an arrival's hand-off: the reader goes on once it returns, sees the
    // stop and ends; it is joined on the next open or close.
    retired_.push_back(std::move(session));
    return;
  }
  Join(session);
}

void SerialPort::Join(std::shared_ptr<Session>& session) {
  if (!WaitRunningMainThreadCalls([&] { return session->ended.load(); }, kStopTimeoutMs)) {
    session->thread.detach();
    session.reset();
    throw Failure("The serial port closed, but its reader thread did not end in time.");
  }
  session->thread.join();
  session.reset();
}

void SerialPort::JoinRetired() {
  for (auto session = retired_.begin(); session != retired_.end();) {
    if (MainThreadIsRunningCallOf((*session)->thread.get_id())) {
      ++session;
      continue;
    }
    std::shared_ptr<Session> joined = std::move(*session);
    session = retired_.erase(session);
    Join(joined);
  }
}

SerialPort::Session& SerialPort::OpenSession() const {
  if (!IsOpen()) throw Failure("Port not open");
  return *session_;
}

void SerialPort::Send(std::string_view bytes) {
  Session& session = OpenSession();
  Event done;
  OVERLAPPED overlapped{};
  overlapped.hEvent = done.Handle();
  DWORD written = 0;
  BOOL ok = WriteFile(session.port, bytes.data(), static_cast<DWORD>(bytes.size()), &written,
                      &overlapped);
  if (!ok && GetLastError() == ERROR_IO_PENDING) {
    if (WaitForSingleObject(done.Handle(), kWaitMs * 2) != WAIT_OBJECT_0) {
      CancelIo(session.port);
      WaitForSingleObject(done.Handle(), kWaitMs);
      throw Failure("Cannot send on the serial port: the port did not take the data in time.");
    }
    ok = GetOverlappedResult(session.port, &overlapped, &written, FALSE);
  }
  if (!ok) throw Failure("Cannot send on the serial port: " + SystemErrorText(GetLastError()));
  if (written != bytes.size()) {
    throw Failure("Cannot send on the serial port: the port took " + std::to_string(written) +
                  " of " + std::to_string(bytes.size()) + " bytes in time.");
  }
}

void SerialPort::EscapeFunction(DWORD code) {
  Session& session = OpenSession();
  if (!EscapeCommFunction(session.port, code)) {
    throw Failure("The serial port refused the line change: " + SystemErrorText(GetLastError()));
  }
}

std::vector<int> SerialPort::PresentPorts(int last) {
  std::vector<int> present;
  for (int number = 1; number <= last; ++number) {
    HANDLE port = CreateFileA(SerialDeviceName(number).c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    if (port != INVALID_HANDLE_VALUE) {
      CloseHandle(port);
      present.push_back(number);
    } else if (GetLastError() == ERROR_ACCESS_DENIED) {
      present.push_back(number);
    }
  }
  return present;
}

}  // namespace vantrel
