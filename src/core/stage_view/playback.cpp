#include "core/stage_view/playback.h"

#include <cmath>

namespace vantrel::render {
namespace {

// Timers that keep falling due at once (an interval of 0) get this many runs per step.
constexpr int kMaxTimerRunsPerStep = 1000;

class Clock {
 public:
  explicit Clock(player::Engine& engine) : engine_(engine) {}

  // Runs every timer that falls due before the time, each at its own time.
  void RunUntil(double time) {
    for (int runs = 0; runs < kMaxTimerRunsPerStep; ++runs) {
      auto wait = engine_.MillisecondsToNextTimer();
      if (!wait || now_ + *wait > time) break;
      Advance(*wait);
      engine_.RunTimers();
    }
    if (time > now_) Advance(time - now_);
  }

 private:
  void Advance(double milliseconds) {
    engine_.AdvanceClock(milliseconds);
    now_ += milliseconds;
  }

  player::Engine& engine_;
  double now_ = 0;
};

}  // namespace

void PlayFrames(player::Engine& engine, int frames, const std::function<void()>& afterFrame) {
  auto tick = [&] {
    engine.Tick();
    if (afterFrame) afterFrame();
  };
  tick();
  double rate = engine.Header().frameRate;
  double interval = 1000 / (rate > 0 ? rate : 12);
  Clock clock(engine);
  for (int frame = 1; frame < frames; ++frame) {
    clock.RunUntil((frame - 0.9) * interval);
    tick();
  }
  clock.RunUntil(std::ceil((frames - 1) * interval));
}

}  // namespace vantrel::render
