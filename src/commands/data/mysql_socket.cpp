/*
 * Opens and drives a blocking TCP connection to a MySQL server as a MysqlTransport. The
 * constructor resolves the host, tries each address in turn under one shared 30 s deadline, keeps
 * the first that connects, turns on keep-alive and no-delay, and sets a 30 s read limit that
 * EndConnectTimeOut later lifts. Send and Receive then move bytes in pieces of at most 1 MiB, and
 * every socket failure is thrown as a Failure carrying the system's reason. WSAStartup is matched
 * by WSACleanup on each failure path and in the destructor.
 */
#include "commands/data/mysql_socket.h"

#include <winsock2.h>
// Need the types of winsock2.h.
#include <mstcpip.h>
#include <ws2tcpip.h>

#include <chrono>

#include "platform/system_error.h"

namespace vantrel {
namespace {

constexpr auto kConnectTimeout = std::chrono::seconds(30);
constexpr ULONG kKeepAliveIdleMs = 30000;
constexpr ULONG kKeepAliveIntervalMs = 5000;

std::string ConnectFailure(const std::string& host, int code) {
  return "Can't connect to MySQL server on '" + host + "' (" + SystemReason(code) + ")";
}

// Connects one address without blocking past the deadline; the socket is blocking afterwards.
int ConnectBefore(SOCKET s, const addrinfo& address,
                  std::chrono::steady_clock::time_point deadline) {
  // Non-blocking for the connect only, so connect returns at once with WSAEWOULDBLOCK and select
  // can bound the wait.
  u_long nonBlocking = 1;
  ioctlsocket(s, FIONBIO, &nonBlocking);
  if (connect(s, address.ai_addr, static_cast<int>(address.ai_addrlen)) == SOCKET_ERROR) {
    const int error = WSAGetLastError();
    if (error != WSAEWOULDBLOCK) return error;
    // The deadline is shared by all addresses, so if the first address used 25 s, the next one
    // gets only the 5 s left.
    const auto left = std::chrono::duration_cast<std::chrono::microseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return WSAETIMEDOUT;
    fd_set writable, failed;
    FD_ZERO(&writable);
    FD_ZERO(&failed);
    FD_SET(s, &writable);
    FD_SET(s, &failed);
    // Splits the microseconds left into seconds and microseconds; for example 2,500,000 µs becomes
    // 2 s and 500,000 µs.
    timeval wait{static_cast<long>(left.count() / 1000000),
                 static_cast<long>(left.count() % 1000000)};
    // Winsock ignores the first argument; a finished connect shows as writable, a refused one
    // shows in the failed set.
    const int ready = select(0, nullptr, &writable, &failed, &wait);
    if (ready == 0) return WSAETIMEDOUT;
    int socketError = 0;
    int size = sizeof socketError;
    // SO_ERROR holds the outcome of the pending connect: 0 on success, else the error code.
    getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&socketError), &size);
    // When select itself failed, SO_ERROR is still 0, so the error comes from WSAGetLastError
    // instead.
    if (ready == SOCKET_ERROR || socketError != 0)
      return socketError ? socketError : WSAGetLastError();
  }
  // Back to blocking, also after an immediate success, so Send and Receive wait, limited only by
  // SO_RCVTIMEO.
  nonBlocking = 0;
  ioctlsocket(s, FIONBIO, &nonBlocking);
  return 0;
}

void KeepAlive(SOCKET s) {
  // Probes start after 30 s of silence and repeat every 5 s, so a vanished peer ends a read with
  // an error instead of waiting forever.
  tcp_keepalive settings{1, kKeepAliveIdleMs, kKeepAliveIntervalMs};
  DWORD returned = 0;
  WSAIoctl(s, SIO_KEEPALIVE_VALS, &settings, sizeof settings, nullptr, 0, &returned, nullptr,
           nullptr);
  const BOOL on = TRUE;
  // Disables Nagle's delay so small protocol packets go out at once.
  setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on);
}

class MysqlSocket : public MysqlTransport {
 public:
  MysqlSocket(const std::string& host, int port) {
    // Checked before WSAStartup, so this early throw needs no WSACleanup.
    if (port <= 0 || port > 65535) throw Failure(ConnectFailure(host, WSAEADDRNOTAVAIL));
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    addrinfo* addresses = nullptr;
    // The port is passed as a decimal service string; AF_UNSPEC lets both IPv4 and IPv6 addresses
    // be returned.
    if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &addresses) != 0) {
      const int error = WSAGetLastError();
      WSACleanup();
      throw Failure("Unknown MySQL server host '" + host + "' (" + SystemReason(error) + ")");
    }
    const auto deadline = std::chrono::steady_clock::now() + kConnectTimeout;
    // Reported if no socket could be created for any address.
    int error = WSAEHOSTUNREACH;
    // Stops at the first address that connects, because socket_ is then no longer INVALID_SOCKET.
    for (const addrinfo* address = addresses; address && socket_ == INVALID_SOCKET;
         address = address->ai_next) {
      const SOCKET s = socket(address->ai_family, address->ai_socktype, address->ai_protocol);
      if (s == INVALID_SOCKET) continue;
      error = ConnectBefore(s, *address, deadline);
      if (error == 0) {
        socket_ = s;
      } else {
        closesocket(s);
      }
    }
    freeaddrinfo(addresses);
    if (socket_ == INVALID_SOCKET) {
      WSACleanup();
      throw Failure(ConnectFailure(host, error));
    }
    KeepAlive(socket_);
    // Holds the 30 s limit for reads during the login; EndConnectTimeOut sets 0 afterwards.
    SetReadTimeOut(static_cast<DWORD>(
        std::chrono::duration_cast<std::chrono::milliseconds>(kConnectTimeout).count()));
  }

  ~MysqlSocket() override {
    closesocket(socket_);
    WSACleanup();
  }

  void Send(std::string_view bytes) override {
    while (!bytes.empty()) {
      // Capped at 1 MiB so the count fits in send's int; send may take fewer bytes, and the loop
      // drops only what was sent.
      const int part = static_cast<int>(std::min<std::size_t>(bytes.size(), 1 << 20));
      const int sent = send(socket_, bytes.data(), part, 0);
      if (sent == SOCKET_ERROR) throw Failure(LostConnection(WSAGetLastError()));
      bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
  }

  std::size_t Receive(char* buffer, std::size_t size) override {
    const int got =
        recv(socket_, buffer, static_cast<int>(std::min<std::size_t>(size, 1 << 20)), 0);
    // recv returns 0 when the server closed the connection; a timed-out read comes back as
    // SOCKET_ERROR instead.
    if (got == 0) throw Failure("Lost connection to MySQL server during query");
    if (got == SOCKET_ERROR) throw Failure(LostConnection(WSAGetLastError()));
    return static_cast<std::size_t>(got);
  }

  void EndConnectTimeOut() override { SetReadTimeOut(0); }

 private:
  // 0: reads wait without end.
  void SetReadTimeOut(DWORD milliseconds) {
    setsockopt(socket_, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&milliseconds),
               sizeof milliseconds);
  }

  static std::string LostConnection(int code) {
    return "Lost connection to MySQL server (" + SystemReason(code) + ")";
  }

  // Stays INVALID_SOCKET until a connect succeeds; the constructor's loop tests it.
  SOCKET socket_ = INVALID_SOCKET;
};

}  // namespace

std::unique_ptr<MysqlTransport> OpenMysqlSocket(const std::string& host, int port) {
  return std::make_unique<MysqlSocket>(host, port);
}

}  // namespace vantrel
