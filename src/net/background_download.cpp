#include "net/background_download.h"

#include "platform/main_thread.h"

namespace vantrel {
namespace {

// A cancelled transfer ends at its next step, but a read already waiting for the server may go
// on until its receive time-out (Wine does not end it when its handle is closed). The program
// waits this long for it, then leaves it to end with the process.
constexpr unsigned kJoinTimeoutMs = 3000;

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
    // Only a download still running as the program ends gets here: its thread keeps only its
    // own state alive and is left to end with the process.
    thread_.detach();
    return;
  }
  thread_.join();
}

}  // namespace vantrel
