#pragma once
#include <string>
#include <vector>

#include "core/player/value.h"

namespace vantrel::player {

class GcCell;
class Vm;

// A setInterval or setTimeout call waiting for its time.
struct Timer {
  double id = 0;
  Value callback;      // the function, or the object whose method is named
  std::string method;  // empty: callback is the function itself
  std::vector<Value> args;
  double interval = 0;  // milliseconds
  double due = 0;       // clock time of the next call
  bool repeat = true;   // false: setTimeout, removed once called
};

// The movie's timers and the clock they run on. Ids start at 1 and are never reused.
struct TimerTable {
  double clock = 0;  // milliseconds since the movie was loaded; getTimer reads it
  double nextId = 1;
  std::vector<Timer> timers;

  void Trace(std::vector<GcCell*>& work) const;
};

// A timer more than this many calls behind drops the rest and starts again from now, so a
// movie that was held up does not replay every missed call at once.
constexpr int kMaxTimerCallsPerRun = 10;

// Calls each timer that is due by the clock, the earliest first (ties in the order they were
// made). Timers made meanwhile wait for the next run. A callback that throws keeps its timer.
void RunDueTimers(Vm& vm);
void InstallTimerBuiltins(Vm& vm);

}  // namespace vantrel::player
