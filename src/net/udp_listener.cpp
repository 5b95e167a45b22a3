#include "net/udp_listener.h"

// clang-format off
#include <winsock2.h>
#include <windows.h>
// clang-format on

#include <atomic>
#include <string>
#include <thread>

#include "core/failure.h"
#include "platform/main_thread.h"

namespace vantrel {
namespace {

// How often the listener thread looks for a stop while no datagram comes.
constexpr int kStopCheckMs = 100;
constexpr int kReceiveBufferBytes = 1024 * 1024;
// Stop waits this long for the listener thread before it gives up on it.
constexpr unsigned kStopTimeoutMs = 10000;

SOCKET OpenUdpSocket(int port) {
  if (port < 0 || port > 65535) {
    throw Failure("Cannot listen on port " + std::to_string(port) + ": not a valid port number.");
  }
  SOCKET listener = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
  // Room for bursts that arrive faster than the movie takes them; beyond it they are dropped.
  int bufferBytes = kReceiveBufferBytes;
  if (listener != INVALID_SOCKET) {
    setsockopt(listener, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&bufferBytes),
               sizeof bufferBytes);
  }
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_ANY);
  address.sin_port = htons(static_cast<u_short>(port));
  if (listener == INVALID_SOCKET ||
      bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    int error = WSAGetLastError();
    if (listener != INVALID_SOCKET) closesocket(listener);
    throw Failure("Cannot listen on port " + std::to_string(port) + ": " + SocketErrorText(error) +
                  ".");
  }
  return listener;
}

}  // namespace

struct UdpListener::Session {
  SOCKET socket = INVALID_SOCKET;
  std::atomic<bool> stopping = false;
  std::atomic<bool> ended = false;
  std::thread thread;

  ~Session() {
    if (socket != INVALID_SOCKET) closesocket(socket);
  }

  // One byte more than the largest datagram taken, so that a longer one shows as too long
  // whether or not the system reports the truncation.
  void Listen(const Deliver& deliver) {
    std::string buffer(kMaxUdpDatagram + 1, '\0');
    while (!stopping) {
      WSAPOLLFD polled{socket, POLLRDNORM, 0};
      if (WSAPoll(&polled, 1, kStopCheckMs) <= 0) continue;
      int got = recv(socket, buffer.data(), static_cast<int>(buffer.size()), 0);
      if (got < 0 || got > static_cast<int>(kMaxUdpDatagram)) continue;
      std::vector<UdpVariable> variables =
          DecodeUdpMessage(std::string_view(buffer.data(), static_cast<std::size_t>(got)));
      try {
        RunOnMainThread([&] { deliver(variables); });
      } catch (...) {
        // The movie refused a variable, or the program is ending: the datagram is dropped.
      }
    }
    ended = true;
  }
};

UdpListener::UdpListener(Deliver deliver) : deliver_(std::move(deliver)) {}

UdpListener::~UdpListener() {
  try {
    Stop();
  } catch (const Failure&) {
    // Nothing more can be done as the program ends.
  }
}

void UdpListener::Start(int port) {
  if (session_) return;
  if (!portFixed_) {
    port_ = port;
    portFixed_ = true;
  }
  auto session = std::make_shared<Session>();
  session->socket = OpenUdpSocket(port_);
  session->thread = std::thread([session, deliver = deliver_] { session->Listen(deliver); });
  session_ = std::move(session);
}

void UdpListener::Stop() {
  if (!session_) return;
  std::shared_ptr<Session> session = std::move(session_);
  session->stopping = true;
  if (MainThreadIsRunningCallOf(session->thread.get_id())) {
    // Stopped from inside a delivery (a command the movie ran while a variable was set): the
    // thread goes on once that delivery returns, sees the stop and ends by itself.
    session->thread.detach();
    return;
  }
  if (!WaitRunningMainThreadCalls([&] { return session->ended.load(); }, kStopTimeoutMs)) {
    session->thread.detach();
    throw Failure("The UDP listener stopped, but its thread did not end in time.");
  }
  session->thread.join();
}

int UdpListener::ListeningPort() const {
  if (!session_) return 0;
  sockaddr_in address{};
  int length = sizeof address;
  if (getsockname(session_->socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) return 0;
  return ntohs(address.sin_port);
}

}  // namespace vantrel
