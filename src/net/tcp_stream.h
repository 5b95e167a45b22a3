#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/failure.h"
#include "net/http_fetch.h"
#include "net/winsock.h"

namespace vantrel {

// Why a network step failed, so that callers can name it (the FTP sessions keep a code).
enum class NetFailureKind { kOther, kRefused, kTimeout, kResolve, kReset, kClosed, kCancelled };

class NetFailure : public Failure {
 public:
  NetFailure(NetFailureKind kind, std::string message) : Failure(std::move(message)), kind(kind) {}
  NetFailureKind kind;
};

// A TCP connection with blocking calls that each wait at most the time-out, in slices that look
// at the cancel (set from another thread: the call then fails within a slice).
class TcpStream {
 public:
  TcpStream(std::uintptr_t socket, int timeoutMs, const FetchCancel* cancel);
  ~TcpStream();
  TcpStream(const TcpStream&) = delete;
  TcpStream& operator=(const TcpStream&) = delete;

  static std::unique_ptr<TcpStream> Connect(const std::string& host, int port, int timeoutMs,
                                            const FetchCancel* cancel);

  void Send(std::string_view bytes);
  // A line without its CR LF; fails when the peer closes first or the line grows over 64 KB.
  std::string ReadLine();
  // Up to `size` bytes; 0 once the peer has closed.
  std::size_t ReadSome(char* buffer, std::size_t size);
  // Stops sending (the peer sees the end of the data) but keeps reading.
  void ShutdownSend();

  std::array<std::uint8_t, 4> LocalAddress() const;
  std::string PeerAddress() const;
  void SetTimeout(int timeoutMs) { timeoutMs_ = timeoutMs; }

 private:
  // Waits until the socket can read (or write); fails on time-out or cancel.
  void WaitReady(bool forWrite);

  WinsockUser winsock_;
  std::uintptr_t socket_;
  int timeoutMs_;
  const FetchCancel* cancel_;
  std::string pending_;  // bytes read past the last line
};

// A listening socket for one incoming connection (FTP active mode).
class TcpAcceptor {
 public:
  // Listens on the given local IPv4 address, any free port.
  explicit TcpAcceptor(const std::array<std::uint8_t, 4>& address);
  ~TcpAcceptor();
  TcpAcceptor(const TcpAcceptor&) = delete;
  TcpAcceptor& operator=(const TcpAcceptor&) = delete;

  int Port() const { return port_; }
  std::unique_ptr<TcpStream> Accept(int timeoutMs, const FetchCancel* cancel);

 private:
  WinsockUser winsock_;
  std::uintptr_t socket_;
  int port_ = 0;
};

}  // namespace vantrel
