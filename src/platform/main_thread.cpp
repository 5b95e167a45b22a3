#include "platform/main_thread.h"

#include <windows.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <vector>

#include "core/failure.h"

namespace vantrel {
namespace {

constexpr UINT kRunCalls = WM_APP + 1;
constexpr wchar_t kWindowClass[] = L"VantrelMainThreadHandOff";
constexpr char kClosedText[] = "The main thread no longer takes calls: the program is ending.";

struct Call {
  const std::function<void()>* work = nullptr;
  std::thread::id caller = std::this_thread::get_id();
  bool started = false;
  bool finished = false;
  std::exception_ptr error;
  // The caller's own, so that an ending call wakes no other caller; lent by the hand-off.
  std::unique_ptr<std::condition_variable> done;
};

std::mutex currentMutex;
std::shared_ptr<MainThreadHandOff::State> current;

}  // namespace

struct MainThreadHandOff::State {
  DWORD threadId = GetCurrentThreadId();
  HWND window = nullptr;
  std::mutex mutex;
  // While the queue is not empty, a message to run it is posted or its calls are being run, so a
  // call joining a waiting queue posts nothing more.
  std::deque<std::shared_ptr<Call>> queue;
  std::vector<std::thread::id> running;  // callers of the calls in progress, nested ones last
  bool closed = false;
  // Kept for the next calls: making a condition variable costs system objects.
  std::vector<std::unique_ptr<std::condition_variable>> spareDone;

  void RunPending() {
    if (GetCurrentThreadId() != threadId) return;
    for (;;) {
      std::shared_ptr<Call> call;
      {
        std::lock_guard lock(mutex);
        if (queue.empty()) return;
        call = queue.front();
        queue.pop_front();
        call->started = true;
        running.push_back(call->caller);
      }
      try {
        (*call->work)();
      } catch (...) {
        call->error = std::current_exception();
      }
      std::condition_variable* done;
      {
        std::lock_guard lock(mutex);
        call->finished = true;
        running.pop_back();
        done = call->done.get();
      }
      // Spare ones live as long as the hand-off, so this is safe even when the caller has
      // already woken and given it back.
      done->notify_one();
    }
  }

  void Run(const std::function<void()>& work) {
    if (GetCurrentThreadId() == threadId) return work();
    auto call = std::make_shared<Call>();
    call->work = &work;
    std::unique_lock lock(mutex);
    if (closed) throw Failure(kClosedText);
    if (spareDone.empty()) spareDone.push_back(std::make_unique<std::condition_variable>());
    call->done = std::move(spareDone.back());
    spareDone.pop_back();
    queue.push_back(call);
    if (queue.size() == 1) {
      // Posted without the lock, or the main thread, woken at once, would wait for it.
      lock.unlock();
      PostMessageW(window, kRunCalls, 0, 0);
      lock.lock();
    }
    // A call that has started runs to its end even when the hand-off closes meanwhile.
    call->done->wait(lock, [&] { return call->finished || (closed && !call->started); });
    spareDone.push_back(std::move(call->done));
    if (!call->finished) throw Failure(kClosedText);
    if (call->error) std::rethrow_exception(call->error);
  }

  bool IsRunningCallOf(std::thread::id worker) {
    std::lock_guard lock(mutex);
    return std::find(running.begin(), running.end(), worker) != running.end();
  }

  void Shutdown() {
    std::lock_guard lock(mutex);
    closed = true;
    for (const auto& call : queue) call->done->notify_one();
    queue.clear();
  }
};

namespace {

LRESULT CALLBACK HandOffWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kRunCalls) {
    auto* state =
        reinterpret_cast<MainThreadHandOff::State*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (state) state->RunPending();
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

HWND CreateHandOffWindow() {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = HandOffWindowProc;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = kWindowClass;
  RegisterClassExW(&windowClass);  // fails harmlessly when an earlier hand-off registered it
  return CreateWindowExW(0, kWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                         GetModuleHandleW(nullptr), nullptr);
}

}  // namespace

MainThreadHandOff::MainThreadHandOff() : state_(std::make_shared<State>()) {
  state_->window = CreateHandOffWindow();
  if (!state_->window) throw Failure("Cannot create the main thread's hand-off window.");
  SetWindowLongPtrW(state_->window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(state_.get()));
  std::lock_guard lock(currentMutex);
  current = state_;
}

MainThreadHandOff::~MainThreadHandOff() {
  {
    std::lock_guard lock(currentMutex);
    if (current == state_) current.reset();
  }
  state_->Shutdown();
  SetWindowLongPtrW(state_->window, GWLP_USERDATA, 0);
  DestroyWindow(state_->window);
}

void MainThreadHandOff::Run(const std::function<void()>& work) {
  state_->Run(work);
}

void MainThreadHandOff::RunPending() {
  state_->RunPending();
}

void MainThreadHandOff::Shutdown() {
  state_->Shutdown();
}

bool MainThreadHandOff::IsRunningCallOf(std::thread::id worker) const {
  return state_->IsRunningCallOf(worker);
}

namespace {

std::shared_ptr<MainThreadHandOff::State> Current() {
  std::lock_guard lock(currentMutex);
  return current;
}

}  // namespace

void RunOnMainThread(const std::function<void()>& work) {
  auto state = Current();
  if (!state) throw Failure(kClosedText);
  state->Run(work);
}

void RunPendingMainThreadCalls() {
  if (auto state = Current()) state->RunPending();
}

bool MainThreadIsRunningCallOf(std::thread::id worker) {
  auto state = Current();
  return state && state->IsRunningCallOf(worker);
}

bool WaitRunningMainThreadCalls(const std::function<bool()>& done, unsigned timeoutMs) {
  ULONGLONG deadline = GetTickCount64() + timeoutMs;
  while (!done()) {
    if (GetTickCount64() >= deadline) return false;
    RunPendingMainThreadCalls();
    Sleep(1);
  }
  return true;
}

}  // namespace vantrel
