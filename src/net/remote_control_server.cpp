#include "net/remote_control_server.h"

// clang-format off
#include <winsock2.h>
#include <windows.h>
// clang-format on

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <list>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/failure.h"
#include "net/winsock.h"
#include "platform/main_thread.h"
#include "platform/system_error.h"

namespace vantrel {
namespace {

constexpr DWORD kConnectPauseMs = 10;
constexpr std::size_t kReadChunk = 16 * 1024;
// After answering, unread client bytes are drained briefly so that closing does not reset the
// connection before the client has read the answer.
constexpr ULONGLONG kDrainMs = 1000;
constexpr std::size_t kDrainBytes = 64 * 1024;
// Network events are edge-triggered, and Wine has been seen to drop one now and then (on a
// listening socket, whose waiting connections then went unseen; the listener polls instead). So
// no wait on a socket event is longer than this; after it the socket is simply tried again.
constexpr DWORD kEventSliceMs = 200;
// A worker thread with no connection to serve for this long ends; the next busy spell starts
// new ones.
constexpr auto kIdleWorkerTime = std::chrono::seconds(30);
// The listener looks for a stop this often while no connection comes.
constexpr int kStopCheckMs = 50;
// After a failed accept (the system short of sockets, say) the listener pauses this long.
constexpr DWORD kAcceptRetryMs = 50;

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

namespace {

// A worker thread's life: serves queued connections one after the other until it is told to end.
void ServeConnections(std::shared_ptr<RemoteControlServer::Session> session);

}  // namespace

// One activation: the listening socket, its threads and the stop signal they all watch.
//
// The listener thread accepts and queues each connection; a pool of worker threads serves them,
// one connection at a time each. Workers are started as connections need them (at most one per
// open connection) and end after a while without work, so a busy server starts no thread per
// connection.
struct RemoteControlServer::Session {
  std::shared_ptr<Shared> shared;
  SOCKET listener = INVALID_SOCKET;
  HANDLE stopEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::atomic<bool> stopping = false;
  std::thread listenerThread;

  std::mutex mutex;
  std::condition_variable connectionQueued;  // wakes an idle worker
  std::condition_variable workerEnded;       // wakes Stop
  int openConnections = 0;                   // queued or being served
  std::deque<SOCKET> queued;                 // accepted, waiting for a worker
  int idleWorkers = 0;
  std::list<std::thread> workers;
  std::vector<std::thread::id> ended;  // workers that have returned and wait to be joined
  std::vector<SOCKET> answered;        // handed over by workers, for the listener to drain

  ~Session() {
    if (listener != INVALID_SOCKET) closesocket(listener);
    CloseHandle(stopEvent);
  }

  // Queues an accepted connection for a worker, starting one when every worker is busy. False
  // when the server is full or stopping.
  bool Admit(const std::shared_ptr<Session>& self, SOCKET socket) {
    {
      std::lock_guard lock(mutex);
      if (stopping || openConnections >= shared->limits.maxConnections) return false;
      if (static_cast<int>(queued.size()) >= idleWorkers) {
        try {
          workers.emplace_back(ServeConnections, self);
        } catch (const std::exception&) {
          return false;
        }
      }
      ++openConnections;
      queued.push_back(socket);
    }
    connectionQueued.notify_one();
    return true;
  }

  // The next connection for a worker; INVALID_SOCKET when the worker is to end (a stop, or no
  // work for a while).
  SOCKET NextConnection() {
    std::unique_lock lock(mutex);
    ++idleWorkers;
    connectionQueued.wait_for(lock, kIdleWorkerTime, [&] { return stopping || !queued.empty(); });
    --idleWorkers;
    if (stopping || queued.empty()) return INVALID_SOCKET;
    SOCKET socket = queued.front();
    queued.pop_front();
    return socket;
  }

  void ConnectionEnded() {
    std::lock_guard lock(mutex);
    --openConnections;
  }

  // Hands an answered connection over to the listener thread, which drains and closes it.
  void HandOverAnswered(SOCKET socket) {
    {
      std::lock_guard lock(mutex);
      if (!stopping) return answered.push_back(socket);
    }
    closesocket(socket);
  }

  std::vector<SOCKET> TakeAnswered() {
    std::lock_guard lock(mutex);
    return std::exchange(answered, {});
  }

  void WorkerEnded() {
    {
      std::lock_guard lock(mutex);
      ended.push_back(std::this_thread::get_id());
    }
    workerEnded.notify_all();
  }

  // Closes the connections no worker has taken yet. Called once stopping is set.
  void CloseQueued() {
    std::lock_guard lock(mutex);
    for (SOCKET socket : queued) closesocket(socket);
    openConnections -= static_cast<int>(queued.size());
    queued.clear();
  }

  // Running workers, less those whose player call the main thread is running at the moment.
  // Called with the mutex held.
  int WorkersToWaitFor() const {
    int waited = 0;
    for (const auto& thread : workers) {
      bool hasEnded = std::find(ended.begin(), ended.end(), thread.get_id()) != ended.end();
      if (!hasEnded && !MainThreadIsRunningCallOf(thread.get_id())) ++waited;
    }
    return waited;
  }

  void JoinEnded() {
    std::list<std::thread> finished;
    {
      std::lock_guard lock(mutex);
      for (auto id : ended) {
        auto found = std::find_if(workers.begin(), workers.end(),
                                  [&](const std::thread& t) { return t.get_id() == id; });
        if (found != workers.end()) finished.splice(finished.end(), workers, found);
      }
      ended.clear();
    }
    for (auto& thread : finished) thread.join();
  }
};

namespace {

using Session = RemoteControlServer::Session;
using Shared = RemoteControlServer::Shared;

// One accepted connection: reads one request, serves it and closes. `event` is the worker's,
// for the socket's network events.
//
// Network events are selected only once a socket call has to wait for them: an event already
// true is signalled as soon as it is selected (FD_WRITE always, FD_READ when the request is in),
// and every needless wake-up costs a round of socket calls.
class Connection : public AnswerWriter {
 public:
  Connection(Session& session, SOCKET socket, WSAEVENT event)
      : session_(session), limits_(session.shared->limits), socket_(socket), event_(event) {}
  ~Connection() {
    if (socket_ != INVALID_SOCKET) closesocket(socket_);
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  void Run() {
    Sleep(kConnectPauseMs);
    u_long nonBlocking = 1;
    if (event_ == WSA_INVALID_EVENT || ioctlsocket(socket_, FIONBIO, &nonBlocking) != 0) return;
    HttpRequestParser parser(limits_.request);
    if (!ReadRequest(parser)) return;
    if (parser.state() == HttpRequestParser::State::kRefused) {
      Write(ErrorAnswer(parser.refusalStatus(), parser.refusalReason()));
    } else {
      Serve(RequestParameters(parser.request()));
    }
    HandOverForDrain();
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
      } else if (WSAGetLastError() != WSAEWOULDBLOCK || !Watch(FD_READ | FD_WRITE | FD_CLOSE) ||
                 !WaitForSocket(deadline, false)) {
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
      if (!Watch(FD_READ | FD_CLOSE) || !WaitForSocket(deadline, true)) return false;
    }
  }

  // The answer is complete: the connection no longer counts as open, and this worker is free
  // for the next one while the client takes the answer and closes.
  void HandOverForDrain() {
    shutdown(socket_, SD_SEND);
    if (watched_ != 0) WSAEventSelect(socket_, nullptr, 0);  // the event serves the next socket
    session_.HandOverAnswered(std::exchange(socket_, INVALID_SOCKET));
  }

  bool Watch(long events) {
    if (watched_ == events) return true;
    watched_ = events;
    return WSAEventSelect(socket_, event_, events) == 0;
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
  WSAEVENT event_;
  long watched_ = 0;  // the network events selected for event_
  bool broken_ = false;
};

void ServeConnections(std::shared_ptr<Session> session) {
  WSAEVENT event = WSACreateEvent();
  for (SOCKET socket; (socket = session->NextConnection()) != INVALID_SOCKET;) {
    {
      Connection connection(*session, socket, event);
      connection.Run();
    }
    session->ConnectionEnded();
  }
  if (event != WSA_INVALID_EVENT) WSACloseEvent(event);
  session->WorkerEnded();
}

void RefuseConnection(SOCKET socket) {
  std::string answer = ErrorAnswer(503, "Too many connections.");
  send(socket, answer.data(), static_cast<int>(answer.size()), 0);
  shutdown(socket, SD_SEND);
  closesocket(socket);
}

// Accepts every connection waiting in the listen queue. False when accepting fails for another
// reason than an empty queue.
bool AcceptWaiting(const std::shared_ptr<Session>& session) {
  for (;;) {
    SOCKET socket = accept(session->listener, nullptr, nullptr);
    if (socket == INVALID_SOCKET) return WSAGetLastError() == WSAEWOULDBLOCK;
    session->JoinEnded();
    if (!session->Admit(session, socket)) RefuseConnection(socket);
  }
}

// Answered connections whose clients have yet to close. Closing one with bytes of the client
// unread would reset it before the client has read the answer, so the client's bytes are read
// and dropped until it closes, for kDrainMs and kDrainBytes at most.
class Drains {
 public:
  explicit Drains(std::size_t most) : most_(most) {}
  ~Drains() {
    for (const Drain& drain : drains_) closesocket(drain.socket);
  }
  Drains(const Drains&) = delete;
  Drains& operator=(const Drains&) = delete;

  // Beyond `most` at once, a connection is closed at once (its client has sent nothing more
  // than its request, as a rule).
  void Add(SOCKET socket) {
    if (drains_.size() >= most_) {
      closesocket(socket);
    } else {
      drains_.push_back({socket, Now() + kDrainMs});
    }
  }

  void AppendPollEntries(std::vector<WSAPOLLFD>& entries) const {
    for (const Drain& drain : drains_) entries.push_back({drain.socket, POLLRDNORM, 0});
  }

  // `polled` holds the results for AppendPollEntries' entries, in order.
  void Serve(const WSAPOLLFD* polled) {
    ULONGLONG now = Now();
    std::size_t kept = 0;
    for (std::size_t i = 0; i < drains_.size(); ++i) {
      Drain& drain = drains_[i];
      bool done = now >= drain.deadline || (polled[i].revents != 0 && !Read(drain));
      if (done) {
        closesocket(drain.socket);
      } else {
        drains_[kept++] = drain;
      }
    }
    drains_.resize(kept);
  }

 private:
  struct Drain {
    SOCKET socket;
    ULONGLONG deadline;
    std::size_t drained = 0;
  };

  // False once the client has closed, the connection failed or the drain has read its most.
  static bool Read(Drain& drain) {
    char buffer[4096];
    for (;;) {
      int got = recv(drain.socket, buffer, sizeof buffer, 0);
      if (got <= 0) return got < 0 && WSAGetLastError() == WSAEWOULDBLOCK;
      drain.drained += static_cast<std::size_t>(got);
      if (drain.drained >= kDrainBytes) return false;
    }
  }

  std::size_t most_;
  std::vector<Drain> drains_;
};

// The listener thread: accepts connections and drains answered ones. WSAPoll reports waiting
// connections for as long as they wait, where the listening socket's network events are
// signalled once and can be missed (Wine has been seen to drop them).
void Listen(std::shared_ptr<Session> session) {
  Drains drains(static_cast<std::size_t>(session->shared->limits.maxConnections));
  std::vector<WSAPOLLFD> polled;
  while (!session->stopping) {
    for (SOCKET socket : session->TakeAnswered()) drains.Add(socket);
    polled.assign(1, {session->listener, POLLRDNORM, 0});
    drains.AppendPollEntries(polled);
    int ready = WSAPoll(polled.data(), static_cast<ULONG>(polled.size()), kStopCheckMs);
    if (ready >= 0) drains.Serve(polled.data() + 1);
    bool failed = ready < 0 || (polled[0].revents & (POLLERR | POLLNVAL)) ||
                  ((polled[0].revents & POLLRDNORM) && !AcceptWaiting(session));
    if (failed) {
      WaitForSingleObject(session->stopEvent, kAcceptRetryMs);
    }
  }
  for (SOCKET socket : session->TakeAnswered()) closesocket(socket);
}

SOCKET OpenListener(int port) {
  if (port < 0 || port > 65535) {
    throw Failure("Cannot listen on port " + std::to_string(port) + ": not a valid port number.");
  }
  SOCKET listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (listener == INVALID_SOCKET) {
    throw Failure("Cannot listen on port " + std::to_string(port) + ": " +
                  SocketErrorText(WSAGetLastError()) + ".");
  }
  BOOL exclusive = TRUE;
  setsockopt(listener, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&exclusive),
             sizeof exclusive);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_ANY);
  address.sin_port = htons(static_cast<u_short>(port));
  // The system's longest queue: connections arriving together wait there for the listener
  // thread instead of being refused. Non-blocking, so that the listener takes every waiting
  // connection and then polls again.
  u_long nonBlocking = 1;
  if (bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      listen(listener, SOMAXCONN) != 0 || ioctlsocket(listener, FIONBIO, &nonBlocking) != 0) {
    int error = WSAGetLastError();
    closesocket(listener);
    throw Failure("Cannot listen on port " + std::to_string(port) + ": " + SocketErrorText(error) +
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
  {
    std::lock_guard lock(session->mutex);
    session->stopping = true;
  }
  session->connectionQueued.notify_all();
  SetEvent(session->stopEvent);
  shared_->resume.Wake();
  session->listenerThread.join();
  closesocket(session->listener);
  session->listener = INVALID_SOCKET;
  session->CloseQueued();

  // Workers may be waiting for the main thread, which is this one: serve them.
  ULONGLONG deadline = Now() + shared_->limits.stopTimeoutMs;
  std::unique_lock lock(session->mutex);
  while (session->WorkersToWaitFor() > 0 && Now() < deadline) {
    lock.unlock();
    RunPendingMainThreadCalls();
    lock.lock();
    session->workerEnded.wait_for(lock, std::chrono::milliseconds(10));
  }
  int late = session->WorkersToWaitFor();
  lock.unlock();
  session->JoinEnded();
  // Workers still running own their session and end on their own: those whose player call this
  // thread is running go on once Stop returns (a movie command run by that call stopped us).
  lock.lock();
  for (auto& thread : session->workers) thread.detach();
  session->workers.clear();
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
