// Plays one movie headless in the built-in player's engine and reports what it traced, how long
// its frames took and the process's peak memory:
//
//     bench_player MOVIE.swf [FRAMES]
//
// Runs FRAMES frames (1 by default) or until the movie's fscommand("quit"). Prints each trace
// as "trace: TEXT", then "frames_ms: N" (the wall time of the frames) and "peak_kb: N" (the
// process's peak resident set, VmHWM; the peak working set on Windows). Used by
// bench/bench_against_ruffle.py for the figures against the Ruffle web player; never fails on a
// time.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
// after windows.h, which it needs
#include <psapi.h>
#endif

#include "core/player/engine.h"

namespace {

struct PrintingHost : vantrel::player::EngineHost {
  void OnFSCommand(const std::string& command, const std::string&) override {
    if (command == "quit") quit = true;
  }
  void OnTrace(const std::string& text) override { std::printf("trace: %s\n", text.c_str()); }
  void OnUrlRequest(const vantrel::player::UrlRequest& request) override {
    // getURL("FSCommand:quit") reaches OnFSCommand; anything else is ignored here.
    (void)request;
  }
  bool quit = false;
};

long PeakKilobytes() {
#ifdef _WIN32
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) return -1;
  return static_cast<long>(counters.PeakWorkingSetSize / 1024);
#else
  // VmHWM starts anew at exec, unlike getrusage's maximum, which keeps the parent's.
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  return -1;
#endif
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: bench_player MOVIE.swf [FRAMES]\n");
    return 2;
  }
  std::ifstream file(argv[1], std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                             std::istreambuf_iterator<char>());
  int frames = argc > 2 ? std::atoi(argv[2]) : 1;
  PrintingHost host;
  vantrel::player::Engine engine(host);
  try {
    engine.Load(bytes);
  } catch (const vantrel::player::SwfError& error) {
    std::fprintf(stderr, "%s: %s\n", argv[1], error.message.c_str());
    return 1;
  }
#ifdef VANTREL_BENCH_LIFT_ACTION_BUDGET
  // The engine before time-based limits abandoned a frame after 2,000,000 actions.
  engine.SetActionBudget(1'000'000'000);
#else
  // Profilers slow a script far past the movie's time limit: VANTREL_BENCH_TIME_LIMIT (seconds)
  // lifts it.
  if (const char* limit = std::getenv("VANTREL_BENCH_TIME_LIMIT"))
    engine.SetScriptTimeLimit(std::atof(limit));
#endif
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < frames && !host.quit; ++i) engine.Tick();
  double ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  std::printf("frames_ms: %.1f\npeak_kb: %ld\n", ms, PeakKilobytes());
  std::fflush(stdout);
  return 0;
}
