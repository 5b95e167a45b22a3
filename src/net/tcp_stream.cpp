/*
 * Wraps non-blocking Winsock TCP sockets in blocking calls bounded by a time-out and a cancel
 * flag. Every wait goes through WaitSocket, which polls select in 250 ms slices and looks at the
 * FetchCancel before each slice. A cancel set from another thread therefore ends a wait within one
 * slice. Connect resolves an IPv4 host, connects and hands back a stream that owns the socket.
 * Send and ReadSome try the socket first and wait only on WSAEWOULDBLOCK, while ReadLine waits
 * before each read. ReadLine and ReadSome share pending_, the bytes read past the last line.
 * TcpAcceptor listens on a free port of one local address and turns one incoming connection into a
 * stream.
 */
#include "net/tcp_stream.h"

// clang-format off
#include <winsock2.h>
#include <ws2tcpip.h>
// clang-format on

#include <algorithm>
#include <chrono>
#include <cstring>

#include "core/failure.h"

namespace vantrel {
namespace {

// The longest single select wait. It bounds how late a cancel is noticed and how far a wait may
// run past its deadline: up to one slice.
constexpr int kSliceMs = 250;
// ReadLine checks this before each 4 KB read, so up to one read past it can be buffered before it
// fails.
constexpr std::size_t kMaxLine = 64 * 1024;

using Clock = std::chrono::steady_clock;

// Maps the Winsock codes that callers tell apart to a kind; every other code becomes kOther. The
// system's text for the code goes into the message.
[[noreturn]] void FailSocket(const std::string& what, int error) {
  NetFailureKind kind = NetFailureKind::kOther;
  if (error == WSAECONNREFUSED) kind = NetFailureKind::kRefused;
  if (error == WSAETIMEDOUT) kind = NetFailureKind::kTimeout;
  if (error == WSAECONNRESET || error == WSAECONNABORTED) kind = NetFailureKind::kReset;
  throw NetFailure(kind, what + ": " + SocketErrorText(error) + ".");
}

void CheckCancel(const FetchCancel* cancel) {
  if (cancel && cancel->Cancelled()) {
    throw NetFailure(NetFailureKind::kCancelled, "The operation was aborted.");
  }
}

// Waits in slices until the socket is ready; false on time-out.
bool WaitSocket(SOCKET s, bool forWrite, int timeoutMs, const FetchCancel* cancel) {
  auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    CheckCancel(cancel);
    fd_set set;
    FD_ZERO(&set);
    FD_SET(s, &set);
    // A copy of the set watches for errors, so a failed non-blocking connect (which Winsock
    // reports in the except set) also ends the wait as ready; SO_ERROR or the next call then
    // reports it.
    fd_set errors = set;
    timeval slice{0, kSliceMs * 1000};
    int ready = select(0, forWrite ? nullptr : &set, forWrite ? &set : nullptr, &errors, &slice);
    if (ready == SOCKET_ERROR) FailSocket("The connection failed", WSAGetLastError());
    if (ready > 0) return true;
    // Time is checked only after an empty slice, so timeoutMs 0 still waits one 250 ms slice.
    if (Clock::now() >= deadline) return false;
  }
}

}  // namespace

TcpStream::TcpStream(std::uintptr_t socket, int timeoutMs, const FetchCancel* cancel)
    : socket_(socket), timeoutMs_(timeoutMs), cancel_(cancel) {}

TcpStream::~TcpStream() {
  closesocket(static_cast<SOCKET>(socket_));
}

std::unique_ptr<TcpStream> TcpStream::Connect(const std::string& host, int port, int timeoutMs,
                                              const FetchCancel* cancel) {
  // Covers the resolve and socket calls made before the stream, with its own winsock_ member,
  // exists.
  WinsockUser winsock;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  try {
    address.sin_addr.s_addr = ResolveIpv4(host);
  } catch (const Failure& failure) {
    // A resolve failure becomes kResolve, so callers can tell a bad name from a refused
    // connection.
    throw NetFailure(NetFailureKind::kResolve, failure.message());
  }
  address.sin_port = htons(static_cast<u_short>(port));
  SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (s == INVALID_SOCKET) FailSocket("Cannot make a socket", WSAGetLastError());
  // The stream owns the socket from here on, so every later throw in Connect closes it through the
  // destructor.
  auto stream = std::make_unique<TcpStream>(static_cast<std::uintptr_t>(s), timeoutMs, cancel);
  u_long nonBlocking = 1;
  ioctlsocket(s, FIONBIO, &nonBlocking);
  std::string where = host + ":" + std::to_string(port);
  // A non-blocking connect normally reports WSAEWOULDBLOCK. Writability then marks the end of the
  // attempt, and SO_ERROR tells whether it succeeded.
  if (connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == SOCKET_ERROR) {
    int error = WSAGetLastError();
    if (error != WSAEWOULDBLOCK) FailSocket("Cannot connect to " + where, error);
    if (!WaitSocket(s, true, timeoutMs, cancel)) {
      throw NetFailure(NetFailureKind::kTimeout, "Cannot connect to " + where + ": no answer.");
    }
    int soError = 0;
    int length = sizeof soError;
    getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&soError), &length);
    if (soError != 0) FailSocket("Cannot connect to " + where, soError);
  }
  BOOL noDelay = TRUE;
  // With no delay, short command lines go out at once instead of being held to be combined.
  setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<char*>(&noDelay), sizeof noDelay);
  return stream;
}

void TcpStream::WaitReady(bool forWrite) {
  if (!WaitSocket(static_cast<SOCKET>(socket_), forWrite, timeoutMs_, cancel_)) {
    throw NetFailure(NetFailureKind::kTimeout, "The peer did not answer in time.");
  }
}

void TcpStream::Send(std::string_view bytes) {
  SOCKET s = static_cast<SOCKET>(socket_);
  while (!bytes.empty()) {
    if (cancel_ && cancel_->Cancelled()) {
      throw NetFailure(NetFailureKind::kCancelled, "The operation was aborted.");
    }
    int sent =
        send(s, bytes.data(), static_cast<int>(std::min<std::size_t>(bytes.size(), 1 << 20)), 0);
    if (sent == SOCKET_ERROR) {
      int error = WSAGetLastError();
      if (error != WSAEWOULDBLOCK) FailSocket("Cannot send", error);
      WaitReady(true);
      continue;
    }
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
}

std::size_t TcpStream::ReadSome(char* buffer, std::size_t size) {
  // Bytes that ReadLine read past its last line come first, so mixing ReadLine and ReadSome keeps
  // the stream in order.
  if (!pending_.empty()) {
    std::size_t n = std::min(size, pending_.size());
    pending_.copy(buffer, n);
    pending_.erase(0, n);
    return n;
  }
  // Reading first and waiting only when nothing has come spares a call per block.
  for (;;) {
    if (cancel_ && cancel_->Cancelled()) {
      throw NetFailure(NetFailureKind::kCancelled, "The operation was aborted.");
    }
    int got = recv(static_cast<SOCKET>(socket_), buffer,
                   static_cast<int>(std::min<std::size_t>(size, 1 << 20)), 0);
    // A 0 from recv is passed on as the peer's close.
    if (got != SOCKET_ERROR) return static_cast<std::size_t>(got);
    int error = WSAGetLastError();
    if (error != WSAEWOULDBLOCK) FailSocket("Cannot receive", error);
    WaitReady(false);
  }
}

std::string TcpStream::ReadLine() {
  for (;;) {
    // For example, pending_ 'OK\r\nNEXT' gives 'OK' and keeps 'NEXT' for the next call. A lone LF
    // ends a line too.
    std::size_t end = pending_.find('\n');
    if (end != std::string::npos) {
      std::string line = pending_.substr(0, end);
      pending_.erase(0, end + 1);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      return line;
    }
    if (pending_.size() > kMaxLine) throw Failure("The server sent a line that is too long.");
    char buffer[4096];
    WaitReady(false);
    int got = recv(static_cast<SOCKET>(socket_), buffer, sizeof buffer, 0);
    // A close before the newline throws, and the partial line left in pending_ is not returned.
    if (got == 0) throw NetFailure(NetFailureKind::kClosed, "The server closed the connection.");
    if (got == SOCKET_ERROR) {
      int error = WSAGetLastError();
      // A readiness that yields nothing loops back to another wait.
      if (error == WSAEWOULDBLOCK) continue;
      FailSocket("Cannot receive", error);
    }
    pending_.append(buffer, static_cast<std::size_t>(got));
  }
}

void TcpStream::ShutdownSend() {
  shutdown(static_cast<SOCKET>(socket_), SD_SEND);
}

std::array<std::uint8_t, 4> TcpStream::LocalAddress() const {
  sockaddr_in address{};
  int length = sizeof address;
  getsockname(static_cast<SOCKET>(socket_), reinterpret_cast<sockaddr*>(&address), &length);
  std::array<std::uint8_t, 4> bytes{};
  std::memcpy(bytes.data(), &address.sin_addr, 4);
  return bytes;
}

std::string TcpStream::PeerAddress() const {
  sockaddr_in address{};
  int length = sizeof address;
  getpeername(static_cast<SOCKET>(socket_), reinterpret_cast<sockaddr*>(&address), &length);
  char text[INET_ADDRSTRLEN] = {};
  inet_ntop(AF_INET, &address.sin_addr, text, sizeof text);
  return text;
}

TcpAcceptor::TcpAcceptor(const std::array<std::uint8_t, 4>& local) {
  SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (s == INVALID_SOCKET) FailSocket("Cannot make a socket", WSAGetLastError());
  socket_ = static_cast<std::uintptr_t>(s);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  std::memcpy(&address.sin_addr, local.data(), 4);
  int length = sizeof address;
  // Port 0 in the zeroed address lets the system choose, and getsockname reads the chosen port
  // back. Each failing step closes the socket itself, since the destructor does not run for a
  // constructor that throws.
  if (bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == SOCKET_ERROR ||
      listen(s, 1) == SOCKET_ERROR ||
      getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) == SOCKET_ERROR) {
    int error = WSAGetLastError();
    closesocket(s);
    FailSocket("Cannot listen for the data connection", error);
  }
  port_ = ntohs(address.sin_port);
}

TcpAcceptor::~TcpAcceptor() {
  closesocket(static_cast<SOCKET>(socket_));
}

std::unique_ptr<TcpStream> TcpAcceptor::Accept(int timeoutMs, const FetchCancel* cancel) {
  SOCKET s = static_cast<SOCKET>(socket_);
  // A listening socket becomes readable when a connection waits, so accept does not block here.
  if (!WaitSocket(s, false, timeoutMs, cancel)) {
    throw NetFailure(NetFailureKind::kTimeout, "The server did not open the data connection.");
  }
  SOCKET accepted = accept(s, nullptr, nullptr);
  if (accepted == INVALID_SOCKET)
    FailSocket("Cannot accept the data connection", WSAGetLastError());
  u_long nonBlocking = 1;
  // The accepted socket is made non-blocking like Connect's, since TcpStream's calls start a wait
  // only on WSAEWOULDBLOCK.
  ioctlsocket(accepted, FIONBIO, &nonBlocking);
  return std::make_unique<TcpStream>(static_cast<std::uintptr_t>(accepted), timeoutMs, cancel);
}

}  // namespace vantrel
