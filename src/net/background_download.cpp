#include "net/background_download.h"

#include "platform/main_thread.h"

namespace vantrel {
namespace {

// A stopped transfer ends within a wait slice of its fetch; this bounds the wait for the thread.
constexpr unsigned kStopTimeoutMs = 10000;

}  // namespace

BackgroundDownload::BackgroundDownload(Work work)
    : thread_([state = state_, work = std::move(work)] {
        try {
          work(state->cancel);
        } catch (...) {
          // Reported to nobody: the progress simply stops.
        }
        state->ended = true;
      }) {}

// The download's main-thread calls only report progress, so none of them destroys a download:
// the main thread runs them while it waits here.
BackgroundDownload::~BackgroundDownload() {
  state_->cancel.Cancel();
  WaitRunningMainThreadCalls([this] { return state_->ended.load(); }, kStopTimeoutMs);
  thread_.join();
}

}  // namespace vantrel
