#pragma once
#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include "net/http_fetch.h"

namespace vantrel {

// A download on a thread of its own. Its work reports progress by handing calls to the main
// thread; failures end it silently (the background mechanisms report them to nobody).
// Destroying it stops the transfer and joins its thread, running the main-thread calls it may be
// waiting in meanwhile; a stopped transfer ends within a second.
class BackgroundDownload {
 public:
  using Work = std::function<void(FetchCancel& cancel)>;
  explicit BackgroundDownload(Work work);
  ~BackgroundDownload();
  BackgroundDownload(const BackgroundDownload&) = delete;
  BackgroundDownload& operator=(const BackgroundDownload&) = delete;

  // Asks the transfer to stop; it ends as unsuccessful at its next step.
  void Cancel() { state_->cancel.Cancel(); }
  bool Cancelled() const { return state_->cancel.Cancelled(); }
  bool Running() const { return !state_->ended; }

 private:
  // Shared with the thread.
  struct State {
    FetchCancel cancel;
    std::atomic<bool> ended = false;
  };
  std::shared_ptr<State> state_ = std::make_shared<State>();
  std::thread thread_;
};

}  // namespace vantrel
