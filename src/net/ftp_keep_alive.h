#pragma once
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "net/ftp_client.h"

namespace vantrel {

// The keep-alive timer of a session: while an interval is set, a connection that has been quiet
// for that long gets a NOOP, so that servers and routers that drop idle connections keep it. Runs
// on a thread of its own from the first interval set until Stop.
class FtpKeepAlive {
 public:
  // `use` is held by whatever talks over the client's connection (the session's operations, and
  // this timer while it sends); `afterNoop` runs after each NOOP, answered or not.
  FtpKeepAlive(FtpClient& client, std::mutex& use, std::function<void()> afterNoop);
  ~FtpKeepAlive() { Stop(); }
  FtpKeepAlive(const FtpKeepAlive&) = delete;
  FtpKeepAlive& operator=(const FtpKeepAlive&) = delete;

  // 0 switches the timer off.
  void SetInterval(int seconds);
  // The connection was used now.
  void Used();
  // Ends the timer's thread (a NOOP under way ends within the client's time-out or cancel).
  void Stop();

 private:
  using Clock = std::chrono::steady_clock;
  void Run();
  void SendNoop();

  FtpClient& client_;
  std::mutex& use_;
  std::function<void()> afterNoop_;
  std::mutex lock_;
  std::condition_variable wake_;
  int seconds_ = 0;
  bool stopping_ = false;
  Clock::time_point lastUse_ = Clock::now();
  std::thread thread_;
};

}  // namespace vantrel
