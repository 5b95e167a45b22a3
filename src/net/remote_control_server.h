#pragma once
#include <memory>

#include "core/bridge/lenient_int.h"
#include "core/net/http_request.h"
#include "core/net/remote_control.h"

namespace vantrel {

// Bounds that keep the server's threads and buffers finite whatever its clients do.
struct RemoteControlLimits {
  int maxConnections = 64;            // open at once, held requests included; more get a 503
  unsigned idleTimeoutMs = 5000;      // a request that brings no byte for this long is dropped
  unsigned requestTimeoutMs = 30000;  // the whole request must arrive within this time
  unsigned sendTimeoutMs = 5000;   // an answer not taken by the client within this time is dropped
  unsigned stopTimeoutMs = 10000;  // Stop waits this long for the worker threads
  HttpRequestLimits request;
};

// The movie's remote-control HTTP server: a listener thread and a pool of worker threads, each
// serving one connection at a time: one request (ServeRemoteRequest), then the connection is
// closed. It listens on every local IPv4 interface, without authentication: any program on the
// network may drive the movie, which is what the feature is for.
//
// The player is reached only through RemotePlayer, whose calls the program carries to the main
// thread. Start and Stop run on the main thread; Stop keeps serving the main-thread hand-off while
// it waits, so a worker that is in the middle of a player call can finish.
class RemoteControlServer {
 public:
  RemoteControlServer(RemotePlayer& player, NumberSeparators separators,
                      RemoteControlLimits limits = {});
  ~RemoteControlServer();
  RemoteControlServer(const RemoteControlServer&) = delete;
  RemoteControlServer& operator=(const RemoteControlServer&) = delete;

  // Listens. The port of the first attempt stays the server's port for good, also when that
  // attempt fails; later ports are ignored. Nothing happens while active. A port that is in use
  // or not allowed throws Failure and leaves the server inactive.
  void Start(int port);
  // Stops listening, closes every connection, releases held requests with the current response
  // text and waits for the worker threads. Throws Failure if they do not end in time.
  void Stop();

  bool Active() const;
  // The port actually listened on (useful when the first port was 0); 0 while inactive.
  int ListeningPort() const;
  int OpenConnections() const;
  HttpResumeState& Resume();

  struct Shared;
  struct Session;

 private:
  std::shared_ptr<Shared> shared_;
  std::shared_ptr<Session> session_;  // the running activation; null while inactive
  bool portFixed_ = false;
  int port_ = 0;
};

}  // namespace vantrel
