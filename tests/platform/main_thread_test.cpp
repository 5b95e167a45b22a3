/*
 * Tests MainThreadHandOff, which lets worker threads run a function on the thread that created the
 * hand-off and blocks them until it has run. A call from that thread runs inline. A worker's call
 * is posted to a window of that thread and runs when the thread pumps messages, sits in a modal
 * loop or calls RunPending, and an exception it throws reaches the worker. Shutdown fails queued
 * and later calls. RunOnMainThread, RunPendingMainThreadCalls and MainThreadIsRunningCallOf act on
 * whichever hand-off is alive.
 */
#include "platform/main_thread.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "core/failure.h"

namespace vantrel {
namespace {

// Runs this thread's message loop until the condition holds.
template <typename Condition>
void PumpUntil(Condition condition) {
  while (!condition()) {
    // With no handles this waits up to 10 ms for input. Workers set the condition without posting
    // anything, so it is rechecked at least that often.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  }
}

// Waits until a worker's call has been queued: the hand-off posts to this thread's window.
void WaitForPostedCall() {
  while (!(GetQueueStatus(QS_POSTMESSAGE) & (QS_POSTMESSAGE << 16))) Sleep(1);
}

TEST(MainThreadHandOff, RunsInlineOnTheMainThread) {
  MainThreadHandOff handOff;
  DWORD ranOn = 0;
  // Called on the thread that built the hand-off, Run must call the function directly, since
  // nothing pumps messages here.
  handOff.Run([&] { ranOn = GetCurrentThreadId(); });
  EXPECT_EQ(ranOn, GetCurrentThreadId());
}

TEST(MainThreadHandOff, RunsAWorkersCallOnTheMainThreadAndWaitsForIt) {
  MainThreadHandOff handOff;
  DWORD ranOn = 0;
  std::atomic<bool> returned = false;
  std::string seenAfterReturn;
  std::string value;
  std::thread worker([&] {
    handOff.Run([&] {
      ranOn = GetCurrentThreadId();
      value = "set on the main thread";
    });
    // Read after Run returns: Run has waited for the call, so the main thread's write is already
    // visible.
    seenAfterReturn = value;
    returned = true;
  });
  // The worker blocks inside Run until this thread dispatches the posted call.
  PumpUntil([&] { return returned.load(); });
  worker.join();
  EXPECT_EQ(ranOn, GetCurrentThreadId());
  EXPECT_EQ(seenAfterReturn, "set on the main thread");
}

TEST(MainThreadHandOff, GivesTheCallsExceptionBackToTheWorker) {
  MainThreadHandOff handOff;
  std::atomic<bool> returned = false;
  std::string caught;
  std::thread worker([&] {
    try {
      // The exception thrown on the main thread is caught here in the worker, with its message
      // intact.
      handOff.Run([] { throw Failure("boom"); });
    } catch (const Failure& failure) {
      caught = failure.message();
    }
    returned = true;
  });
  PumpUntil([&] { return returned.load(); });
  worker.join();
  EXPECT_EQ(caught, "boom");
}

TEST(MainThreadHandOff, RunsCallsOfManyWorkersOneAtATime) {
  MainThreadHandOff handOff;
  int counter = 0;  // touched on the main thread only
  std::atomic<int> finished = 0;
  std::vector<std::thread> workers;
  for (int w = 0; w < 8; ++w) {
    workers.emplace_back([&] {
      for (int i = 0; i < 50; ++i) handOff.Run([&] { ++counter; });
      ++finished;
    });
  }
  PumpUntil([&] { return finished.load() == 8; });
  for (auto& worker : workers) worker.join();
  // 8 workers times 50 calls: a plain int reaches exactly 400 only if every increment ran on the
  // main thread, one after another.
  EXPECT_EQ(counter, 400);
}

TEST(MainThreadHandOff, RunPendingServesWaitingCallsWithoutAMessageLoop) {
  MainThreadHandOff handOff;
  bool ran = false;
  std::thread worker([&] { handOff.Run([&] { ran = true; }); });
  WaitForPostedCall();
  // RunPending serves the queued call without dispatching messages. The queue is drained
  // afterwards so no message outlives the hand-off.
  handOff.RunPending();
  worker.join();
  EXPECT_TRUE(ran);
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
}

constexpr char kBoxCaption[] = "Hand-off while a box is open";

// Closes the box when the hand-off did not: the test then fails instead of waiting for ever.
void CALLBACK CloseBoxAfterDeadline(HWND, UINT, UINT_PTR timer, DWORD) {
  // A thread timer repeats, so it is killed on its first tick. #32770 is the dialog class a
  // message box uses.
  KillTimer(nullptr, timer);
  if (HWND box = FindWindowA("#32770", kBoxCaption)) PostMessageA(box, WM_COMMAND, IDOK, 0);
}

// A dialog's modal loop runs the calls handed over while it is open (a server's request made
// while the movie shows a message box).
TEST(MainThreadHandOff, ModalLoopsRunTheCallsHandedOver) {
  MainThreadHandOff handOff;
  bool boxWasOpen = false;
  std::thread worker([&] {
    handOff.Run([&] {
      const HWND box = FindWindowA("#32770", kBoxCaption);
      boxWasOpen = box != nullptr;
      if (box) PostMessageA(box, WM_COMMAND, IDOK, 0);
    });
  });
  // If the call never runs, the 10 s timer closes the box and boxWasOpen stays false, so the test
  // fails instead of hanging.
  const UINT_PTR deadline = SetTimer(nullptr, 0, 10000, CloseBoxAfterDeadline);
  MessageBoxA(nullptr, "The worker closes this box.", kBoxCaption, MB_OK);
  KillTimer(nullptr, deadline);
  // If the timer closed the box, the worker's call is still waiting; RunPending serves it so that
  // join returns.
  handOff.RunPending();
  worker.join();
  EXPECT_TRUE(boxWasOpen);
}

TEST(MainThreadHandOff, ShutdownFailsWaitingAndLaterCalls) {
  MainThreadHandOff handOff;
  bool ran = false;
  std::vector<std::string> failures(2);
  std::thread waiting([&] {
    try {
      handOff.Run([&] { ran = true; });
    } catch (const Failure& failure) {
      failures[0] = failure.message();
    }
  });
  WaitForPostedCall();
  // The call queued before Shutdown must fail in its worker, and a Run after it must fail at once.
  // Neither function may run.
  handOff.Shutdown();
  waiting.join();
  std::thread later([&] {
    try {
      handOff.Run([&] { ran = true; });
    } catch (const Failure& failure) {
      failures[1] = failure.message();
    }
  });
  later.join();
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  EXPECT_FALSE(ran);
  for (const auto& text : failures) EXPECT_NE(text.find("main thread"), std::string::npos) << text;
}

TEST(MainThreadHandOff, TellsWhoseCallItIsRunning) {
  MainThreadHandOff handOff;
  std::atomic<bool> returned = false;
  bool runningWorkers = false, runningOthers = true;
  std::thread worker([&] {
    std::thread::id self = std::this_thread::get_id();
    handOff.Run([&] {
      runningWorkers = handOff.IsRunningCallOf(self);
      // This lambda runs on the main thread, so this id is the main thread's. The running call
      // belongs to the worker, so the answer must be false.
      runningOthers = MainThreadIsRunningCallOf(std::this_thread::get_id());
    });
    returned = true;
  });
  PumpUntil([&] { return returned.load(); });
  // Taken before join, since a joined std::thread reports no id.
  std::thread::id workerId = worker.get_id();
  worker.join();
  EXPECT_TRUE(runningWorkers);
  EXPECT_FALSE(runningOthers);
  // Once the call has returned, the worker's call is no longer being run.
  EXPECT_FALSE(handOff.IsRunningCallOf(workerId));
}

TEST(RunOnMainThread, UsesTheLiveHandOffAndFailsWithoutOne) {
  // Before any hand-off exists, RunOnMainThread throws Failure, and the same holds after the
  // scoped one below is destroyed.
  std::thread([] { EXPECT_THROW(RunOnMainThread([] {}), Failure); }).join();
  {
    MainThreadHandOff handOff;
    std::atomic<bool> returned = false;
    DWORD ranOn = 0;
    std::thread worker([&] {
      RunOnMainThread([&] { ranOn = GetCurrentThreadId(); });
      returned = true;
    });
    PumpUntil([&] { return returned.load(); });
    worker.join();
    EXPECT_EQ(ranOn, GetCurrentThreadId());
  }
  std::thread([] { EXPECT_THROW(RunOnMainThread([] {}), Failure); }).join();
}

TEST(RunPendingMainThreadCalls, DoesNothingOnAWorkerThread) {
  MainThreadHandOff handOff;
  bool ran = false;
  std::thread waiting([&] { handOff.Run([&] { ran = true; }); });
  WaitForPostedCall();
  // Called from a worker, RunPendingMainThreadCalls must leave the queued call alone; only the
  // main thread's call runs it.
  std::thread([] { RunPendingMainThreadCalls(); }).join();
  EXPECT_FALSE(ran);
  RunPendingMainThreadCalls();
  waiting.join();
  EXPECT_TRUE(ran);
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
}

}  // namespace
}  // namespace vantrel
