#include "net/background_download.h"

#include "platform/main_thread.h"

namespace vantrel {
namespace {

// A cancelled transfer ends at once; this bounds the wait should the system not give up a
// blocked call.
constexpr unsigned kJoinTimeoutMs = 35000;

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

BackgroundDownload::~BackgroundDownload() {
  state_->cancel.Cancel();
  if (MainThreadIsRunningCallOf(thread_.get_id()) ||
      !WaitRunningMainThreadCalls([this] { return state_->ended.load(); }, kJoinTimeoutMs)) {
    // Only while the program ends can this happen; the thread dies with the process.
    thread_.detach();
    return;
  }
  thread_.join();
}

}  // namespace vantrel
