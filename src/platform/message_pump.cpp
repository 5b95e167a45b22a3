/*
 * Runs a piece of work on a thread of its own and keeps serving the calling thread's messages
 * until a manual-reset event, set by the worker whether or not the work threw, says it has ended.
 */
#include "platform/message_pump.h"

#include <windows.h>

#include <exception>
#include <thread>

#include "core/failure.h"

namespace vantrel {
namespace {

constexpr DWORD kMessageIntervalMs = 100;

}  // namespace

void RunWhileProcessingMessages(const std::function<void()>& work,
                                const std::function<void()>& processMessages) {
  HANDLE finished = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (!finished) throw Failure("Cannot create an event to wait on.");
  std::exception_ptr error;
  std::thread worker([&] {
    try {
      work();
    } catch (...) {
      error = std::current_exception();
    }
    SetEvent(finished);
  });
  // Returns early on any queued input or after the interval, and only WAIT_OBJECT_0 means the
  // event is set.
  while (MsgWaitForMultipleObjects(1, &finished, FALSE, kMessageIntervalMs, QS_ALLINPUT) !=
         WAIT_OBJECT_0) {
    processMessages();
  }
  worker.join();
  CloseHandle(finished);
  if (error) std::rethrow_exception(error);
}

}  // namespace vantrel
