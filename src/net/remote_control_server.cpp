#include "net/remote_control_server.h"

// clang-format off
#include <winsock2.h>
#include <windows.h>
// clang-format on

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <list>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/failure.h"
#include "platform/main_thread.h"
#include "platform/system_error.h"

namespace vantrel {
namespace {

constexpr int kListenQueue = 15;
constexpr DWORD kConnectPauseMs = 10;
constexpr std::size_t kReadChunk = 16 * 1024;
// After answering, unread client bytes are drained briefly so that closing does not reset the
// connection before the client has read the answer.
constexpr DWORD kDrainMs = 1000;
constexpr std::size_t kDrainBytes = 64 * 1024;
// Network events are edge-triggered, and Wine has been seen to drop one now and then (a listener
// with connections waiting in its queue that never signals again). So no wait on a socket event
// is longer than this; after it the socket is simply tried again.
constexpr DWORD kEventSliceMs = 200;

// Why a port cannot be listened on, in words a movie author can act on.
std::string ListenError(int error) {
  std::string reason;
  if (error == WSAEADDRINUSE) {
    reason = "the port is in use";
  } else if (error == WSAEACCES) {
    reason = "the port is not allowed";
  } else {
    reason = SystemReason(error);
  }
  if (reason.empty()) reason = "the network refused";
  return reason + " (Winsock error " + std::to_string(error) + ")";
}

ULONGLONG Now() {
  return GetTickCount64();
}

}  // namespace

struct RemoteControlServer::Shared {
  Shared(RemotePlayer& player, NumberSeparators separators, RemoteControlLimits limits)
      : player(player), separators(separators), limits(limits) {}

  RemotePlayer& player;
  NumberSeparators separators;
  RemoteControlLimits limits;
  HttpResumeState resume;
};

// One activation: the listening socket, its threads and the stop signal they all watch.
struct RemoteControlServer::Session {
  std::shared_ptr<Shared> shared;
  SOCKET listener = INVALID_SOCKET;
  HANDLE stopEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::atomic<bool> stopping = false;
  std::thread listenerThread;

  std::mutex mutex;
  std::condition_variable connectionEnded;
  int openConnections = 0;
  std::list<std::thread> connections;
  std::vector<std::thread::id> ended;  // threads that have finished and wait to be joined

  ~Session() {
    if (listener != INVALID_SOCKET) closesocket(listener);
    CloseHandle(stopEvent);
  }

  bool TryOpenConnection() {
    std::lock_guard lock(mutex);
    if (openConnections >= shared->limits.maxConnections) return false;
    ++openConnections;
    return true;
  }

  void ConnectionEnded() {
    {
      std::lock_guard lock(mutex);
      --openConnections;
      ended.push_back(std::this_thread::get_id());
    }
    connectionEnded.notify_all();
  }

  // Open connections, less those whose player call the main thread is running at the moment.
  // Called with the mutex held.
  int ConnectionsToWaitFor() const {
    int blocked = 0;
    for (const auto& thread : connections) {
      bool hasEnded = std::find(ended.begin(), ended.end(), thread.get_id()) != ended.end();
      if (!hasEnded && MainThreadIsRunningCallOf(thread.get_id())) ++blocked;
    }
    return openConnections - blocked;
  }

  void JoinEnded() {
    std::vector<std::thread::id> ids;
    std::list<std::thread> finished;
    {
      std::lock_guard lock(mutex);
      ids.swap(ended);
      for (auto id : ids) {
        auto found = std::find_if(connections.begin(), connections.end(),
                                  [&](const std::thread& t) { return t.get_id() == id; });
        if (found != connections.end()) finished.splice(finished.end(), connections, found);
      }
    }
    for (auto& thread : finished) thread.join();
  }
};

namespace {

using Session = RemoteControlServer::Session;
using Shared = RemoteControlServer::Shared;

// One accepted connection: reads one request, serves it and closes.
class Connection : public AnswerWriter {
 public:
  Connection(Session& session, SOCKET socket)
      : session_(session), limits_(session.shared->limits), socket_(socket) {}
  ~Connection() {
    closesocket(socket_);
    if (event_ != WSA_INVALID_EVENT) WSACloseEvent(event_);
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  void Run() {
    Sleep(kConnectPauseMs);
    if (event_ == WSA_INVALID_EVENT ||
        WSAEventSelect(socket_, event_, FD_READ | FD_WRITE | FD_CLOSE) != 0) {
      return;
    }
    HttpRequestParser parser(limits_.request);
    if (!ReadRequest(parser)) return;
    if (parser.state() == HttpRequestParser::State::kRefused) {
      Write(ErrorAnswer(parser.refusalStatus(), parser.refusalReason()));
    } else {
      Serve(RequestParameters(parser.request()));
    }
    CloseGracefully();
  }

  // A client that stops taking bytes loses the rest of its answer; the request itself goes on,
  // as the movie may already be acting on it.
  void Write(std::string_view bytes) override {
    ULONGLONG deadline = Now() + limits_.sendTimeoutMs;
    while (!broken_ && !bytes.empty()) {
      int chunk = static_cast<int>(std::min<std::size_t>(bytes.size(), 64 * 1024));
      int sent = send(socket_, bytes.data(), chunk, 0);
      if (sent > 0) {
        bytes.remove_prefix(static_cast<std::size_t>(sent));
      } else if (WSAGetLastError() != WSAEWOULDBLOCK || !WaitForSocket(deadline, false)) {
        broken_ = true;
      }
    }
  }

 private:
  void Serve(const std::vector<std::string>& params) {
    Shared& shared = *session_.shared;
    try {
      ServeRemoteRequest(
          params, {shared.player, shared.resume, *this, shared.separators, session_.stopping});
    } catch (const std::exception& failure) {
      Write(ErrorAnswer(500, failure.what()));
    } catch (...) {
      Write(ErrorAnswer(500, "Internal error."));
    }
  }

  // Reads until the parser has a whole request or refuses one. False when the client closes,
  // stays silent too long or the server stops first.
  bool ReadRequest(HttpRequestParser& parser) {
    ULONGLONG start = Now();
    ULONGLONG lastByte = start;
    std::string buffer(kReadChunk, '\0');
    for (;;) {
      int got = recv(socket_, buffer.data(), static_cast<int>(buffer.size()), 0);
      if (got > 0) {
        lastByte = Now();
        if (parser.Feed(std::string_view(buffer.data(), static_cast<std::size_t>(got))) !=
            HttpRequestParser::State::kIncomplete) {
          return true;
        }
        continue;
      }
      if (got == 0 || WSAGetLastError() != WSAEWOULDBLOCK) return false;
      ULONGLONG deadline =
          std::min(lastByte + limits_.idleTimeoutMs, start + limits_.requestTimeoutMs);
      if (!WaitForSocket(deadline, true)) return false;
    }
  }

  void CloseGracefully() {
    shutdown(socket_, SD_SEND);
    if (session_.stopping) return;
    ULONGLONG deadline = Now() + kDrainMs;
    std::size_t drained = 0;
    char buffer[4096];
    while (drained < kDrainBytes) {
      int got = recv(socket_, buffer, sizeof buffer, 0);
      if (got > 0) {
        drained += static_cast<std::size_t>(got);
      } else if (got == 0 || WSAGetLastError() != WSAEWOULDBLOCK ||
                 !WaitForSocket(deadline, true)) {
        return;
      }
    }
  }

  // Waits for the socket's next network event, or a slice of time at most: true means "try the
  // socket again". False at the deadline, or at a stop when asked.
  bool WaitForSocket(ULONGLONG deadline, bool stopToo) {
    ULONGLONG now = Now();
    if (now >= deadline) return false;
    HANDLE handles[2] = {event_, session_.stopEvent};
    DWORD slice = static_cast<DWORD>(std::min<ULONGLONG>(deadline - now, kEventSliceMs));
    DWORD woken = WaitForMultipleObjects(stopToo ? 2 : 1, handles, FALSE, slice);
    if (woken == WAIT_OBJECT_0) {
      WSANETWORKEVENTS events;
      WSAEnumNetworkEvents(socket_, event_, &events);
    }
    return woken == WAIT_OBJECT_0 || woken == WAIT_TIMEOUT;
  }

  Session& session_;
  const RemoteControlLimits& limits_;
  SOCKET socket_;
  WSAEVENT event_ = WSACreateEvent();
  bool broken_ = false;
};

void ServeConnection(std::shared_ptr<Session> session, SOCKET socket) {
  {
    Connection connection(*session, socket);
    connection.Run();
  }
  session->ConnectionEnded();
}

void RefuseConnection(SOCKET socket) {
  std::string answer = ErrorAnswer(503, "Too many connections.");
  send(socket, answer.data(), static_cast<int>(answer.size()), 0);
  shutdown(socket, SD_SEND);
  closesocket(socket);
}

void AcceptPending(const std::shared_ptr<Session>& session) {
  for (;;) {
    SOCKET socket = accept(session->listener, nullptr, nullptr);
    if (socket == INVALID_SOCKET) return;
    session->JoinEnded();
    if (!session->TryOpenConnection()) {
      RefuseConnection(socket);
      continue;
    }
    try {
      std::lock_guard lock(session->mutex);
      session->connections.emplace_back(ServeConnection, session, socket);
    } catch (const std::exception&) {
      closesocket(socket);
      session->ConnectionEnded();
    }
  }
}

void Listen(std::shared_ptr<Session> session) {
  WSAEVENT acceptEvent = WSACreateEvent();
  if (WSAEventSelect(session->listener, acceptEvent, FD_ACCEPT) == 0) {
    HANDLE handles[2] = {session->stopEvent, acceptEvent};
    for (;;) {
      DWORD woken = WaitForMultipleObjects(2, handles, FALSE, kEventSliceMs);
      if (woken == WAIT_OBJECT_0 + 1) {
        WSANETWORKEVENTS events;
        WSAEnumNetworkEvents(session->listener, acceptEvent, &events);
      } else if (woken != WAIT_TIMEOUT) {
        break;
      }
      AcceptPending(session);
    }
  }
  WSACloseEvent(acceptEvent);
}

SOCKET OpenListener(int port) {
  if (port < 0 || port > 65535) {
    throw Failure("Cannot listen on port " + std::to_string(port) + ": not a valid port number.");
  }
  SOCKET listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (listener == INVALID_SOCKET) {
    throw Failure("Cannot listen on port " + std::to_string(port) + ": " +
                  ListenError(WSAGetLastError()) + ".");
  }
  BOOL exclusive = TRUE;
  setsockopt(listener, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&exclusive),
             sizeof exclusive);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_ANY);
  address.sin_port = htons(static_cast<u_short>(port));
  if (bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      listen(listener, kListenQueue) != 0) {
    int error = WSAGetLastError();
    closesocket(listener);
    throw Failure("Cannot listen on port " + std::to_string(port) + ": " + ListenError(error) +
                  ".");
  }
  return listener;
}

}  // namespace

RemoteControlServer::RemoteControlServer(RemotePlayer& player, NumberSeparators separators,
                                         RemoteControlLimits limits)
    : shared_(std::make_shared<Shared>(player, separators, limits)) {
  WSADATA data;
  WSAStartup(MAKEWORD(2, 2), &data);
}

RemoteControlServer::~RemoteControlServer() {
  try {
    Stop();
  } catch (const Failure&) {
    // Threads still running own their session; nothing more can be done as the program ends.
  }
  WSACleanup();
}

void RemoteControlServer::Start(int port) {
  if (session_) return;
  if (!portFixed_) {
    port_ = port;
    portFixed_ = true;
  }
  auto session = std::make_shared<Session>();
  session->shared = shared_;
  if (!session->stopEvent) {
    throw Failure("Cannot start the remote-control server: " +
                  SystemReason(static_cast<int>(GetLastError())) + ".");
  }
  session->listener = OpenListener(port_);
  session->listenerThread = std::thread(Listen, session);
  session_ = std::move(session);
}

void RemoteControlServer::Stop() {
  if (!session_) return;
  std::shared_ptr<Session> session = std::move(session_);
  session->stopping = true;
  SetEvent(session->stopEvent);
  shared_->resume.Wake();
  session->listenerThread.join();
  closesocket(session->listener);
  session->listener = INVALID_SOCKET;

  // Connection threads may be waiting for the main thread, which is this one: serve them.
  ULONGLONG deadline = Now() + shared_->limits.stopTimeoutMs;
  std::unique_lock lock(session->mutex);
  while (session->ConnectionsToWaitFor() > 0 && Now() < deadline) {
    lock.unlock();
    RunPendingMainThreadCalls();
    lock.lock();
    session->connectionEnded.wait_for(lock, std::chrono::milliseconds(10));
  }
  int late = session->ConnectionsToWaitFor();
  lock.unlock();
  session->JoinEnded();
  // Threads still running own their session and end on their own: those whose player call this
  // thread is running go on once Stop returns (a movie command run by that call stopped us).
  lock.lock();
  for (auto& thread : session->connections) thread.detach();
  session->connections.clear();
  if (late > 0) {
    throw Failure("The remote-control server stopped, but " + std::to_string(late) +
                  " connection(s) did not end in time.");
  }
}

bool RemoteControlServer::Active() const {
  return session_ != nullptr;
}

int RemoteControlServer::ListeningPort() const {
  if (!session_) return 0;
  sockaddr_in address{};
  int length = sizeof address;
  if (getsockname(session_->listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    return 0;
  }
  return ntohs(address.sin_port);
}

int RemoteControlServer::OpenConnections() const {
  if (!session_) return 0;
  std::lock_guard lock(session_->mutex);
  return session_->openConnections;
}

HttpResumeState& RemoteControlServer::Resume() {
  return shared_->resume;
}

}  // namespace vantrel
