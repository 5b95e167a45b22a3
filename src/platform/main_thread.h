#pragma once
#include <functional>
#include <memory>
#include <thread>

namespace vantrel {

// The one synchronous hand-off from worker threads to the main thread, which owns the player and
// every movie variable. Created on the main thread (it makes a message-only window there); any
// message loop of that thread, modal ones included, runs the calls handed to it.
//
// A call made on the main thread itself runs inline. A call from another thread is queued, the
// caller waits until it has run and gets its exception back. Once the hand-off is shut down (or
// destroyed), calls from other threads that wait or come later fail with a Failure instead of
// waiting for ever.
class MainThreadHandOff {
 public:
  MainThreadHandOff();
  ~MainThreadHandOff();
  MainThreadHandOff(const MainThreadHandOff&) = delete;
  MainThreadHandOff& operator=(const MainThreadHandOff&) = delete;

  void Run(const std::function<void()>& work);

  // Runs the calls that wait, when called on the main thread; otherwise does nothing. Code that
  // makes the main thread wait for worker threads calls this in its wait so that no worker stays
  // stuck in a hand-off.
  void RunPending();

  // Fails every waiting and later call. Called on the main thread as the program ends.
  void Shutdown();

  // Whether the main thread is running a call of that worker right now. The main thread must not
  // wait for such a worker (a command run from inside the call, say, that stops the worker's
  // server): the worker can only go on once that call returns.
  bool IsRunningCallOf(std::thread::id worker) const;

  struct State;

 private:
  std::shared_ptr<State> state_;
};

// The process's hand-off: the most recently created one that is still alive.
// RunOnMainThread fails with a Failure when there is none.
void RunOnMainThread(const std::function<void()>& work);
void RunPendingMainThreadCalls();
bool MainThreadIsRunningCallOf(std::thread::id worker);

// Waits on the main thread until `done` holds or the time-out passes, running the calls worker
// threads hand to it meanwhile (a worker being stopped may be waiting in one). True when done.
bool WaitRunningMainThreadCalls(const std::function<bool()>& done, unsigned timeoutMs);

}  // namespace vantrel
