#pragma once
#include <functional>

namespace vantrel {

// Runs `work` on a thread of its own while the calling thread (the main thread) runs
// `processMessages` at least every 100 ms, so that the movie keeps playing and may run further
// commands meanwhile. Returns when the work has ended, with its exception if it threw. The work
// must end by itself (every network wait carries its own time-out): its thread is always joined.
void RunWhileProcessingMessages(const std::function<void()>& work,
                                const std::function<void()>& processMessages);

}  // namespace vantrel
