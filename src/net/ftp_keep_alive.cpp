/*
 * Runs the keep-alive thread of an FtpKeepAlive. Run sleeps on a condition variable until the
 * connection has been idle for the set interval; SendNoop then sends NOOP only if it can take the
 * shared connection lock at once. Used pushes the deadline forward, SetInterval starts the thread
 * lazily and wakes it, and Stop wakes and joins it.
 */
#include "net/ftp_keep_alive.h"

namespace vantrel {

FtpKeepAlive::FtpKeepAlive(FtpClient& client, std::mutex& use, std::function<void()> afterNoop)
    : client_(client), use_(use), afterNoop_(std::move(afterNoop)) {}

void FtpKeepAlive::SetInterval(int seconds) {
  {
    std::lock_guard<std::mutex> guard(lock_);
    seconds_ = seconds;
    if (stopping_) return;
  }
  // The thread is created only by a positive interval and only once; after Stop the early return
  // above keeps it from being started again.
  if (seconds > 0 && !thread_.joinable()) thread_ = std::thread([this] { Run(); });
  wake_.notify_all();
}

void FtpKeepAlive::Used() {
  std::lock_guard<std::mutex> guard(lock_);
  lastUse_ = Clock::now();
}

void FtpKeepAlive::Stop() {
  {
    std::lock_guard<std::mutex> guard(lock_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void FtpKeepAlive::Run() {
  std::unique_lock<std::mutex> guard(lock_);
  while (!stopping_) {
    if (seconds_ <= 0) {
      wake_.wait(guard);
      continue;
    }
    Clock::time_point due = lastUse_ + std::chrono::seconds(seconds_);
    if (Clock::now() < due) {
      wake_.wait_until(guard, due);
      continue;
    }
    // Reset before sending, so a failed NOOP waits a full interval before the next one; the lock
    // is released so Used and SetInterval never wait on the network.
    lastUse_ = Clock::now();
    guard.unlock();
    SendNoop();
    guard.lock();
  }
}

void FtpKeepAlive::SendNoop() {
  // An operation under way keeps the connection alive by itself.
  std::unique_lock<std::mutex> use(use_, std::try_to_lock);
  if (!use || !client_.Connected()) return;
  try {
    client_.Command("NOOP");
  } catch (const std::exception&) {
    // A reply still on its way would answer the next command: the connection is closed.
    client_.Disconnect();
  }
  afterNoop_();
}

}  // namespace vantrel
