/*
 * Keeps script timers for setInterval and setTimeout in vm.timers, a list of Timer records with
 * ids, due times and a shared clock. AddTimer appends records and returns their ids, and
 * clearInterval and clearTimeout remove records by id. RunDueTimers does nothing while vm.runDepth
 * is above zero. Otherwise it fires the earliest due timer again and again, looking only at timers
 * that existed when the pass began, and calls vm.DrainQueue after each call. TimerTable::Trace
 * reports every callback and argument to the collector.
 */
#include <algorithm>
#include <cmath>
#include <map>

#include "core/player/vm.h"

namespace vantrel::player {
namespace {

// Only objects backed by a native function or a script definition count, so setInterval(5, 100)
// makes no timer.
bool Callable(const Value& value) {
  return value.IsObject() && (value.object->native || value.object->def);
}

void TraceValue(const Value& value, std::vector<GcCell*>& work) {
  if (value.IsObject()) work.push_back(value.object);
}

// setInterval(function, ms, args...) or setInterval(object, "method", ms, args...); the method
// is looked up at each call, so the movie may replace it meanwhile.
Value AddTimer(Vm& vm, std::span<const Value> args, bool repeat) {
  Timer timer;
  size_t next = 0;
  // The object-and-method form needs at least three arguments and a string second argument.
  // Otherwise the first argument must be callable, and if it is not, no timer is made and
  // undefined is returned.
  if (args.size() >= 3 && args[0].IsObject() && args[1].IsString()) {
    timer.callback = args[0];
    timer.method = args[1].string;
    next = 2;
  } else if (Callable(Arg(args, 0))) {
    timer.callback = args[0];
    next = 1;
  } else {
    return Value();
  }
  if (args.size() <= next) return Value();
  double interval = vm.ToNumber(args[next]);
  // An interval that is not finite or not positive becomes 0, so the timer is due at the current
  // clock.
  timer.interval = std::isfinite(interval) && interval > 0 ? interval : 0;
  timer.args.assign(args.begin() + static_cast<std::ptrdiff_t>(next) + 1, args.end());
  timer.repeat = repeat;
  timer.due = vm.timers.clock + timer.interval;
  timer.id = vm.timers.nextId++;
  vm.timers.timers.push_back(std::move(timer));
  return Value::Num(vm.timers.timers.back().id);
}

Value SetInterval(Vm& vm, Value, std::span<const Value> args) {
  return AddTimer(vm, args, true);
}

Value SetTimeout(Vm& vm, Value, std::span<const Value> args) {
  return AddTimer(vm, args, false);
}

// Serves both clearInterval and clearTimeout, so either one removes a timer of either kind. An
// unknown id removes nothing.
Value ClearTimer(Vm& vm, Value, std::span<const Value> args) {
  if (args.empty()) return Value();
  double id = vm.ToNumber(args[0]);
  std::erase_if(vm.timers.timers, [id](const Timer& timer) { return timer.id == id; });
  return Value();
}

void Fire(Vm& vm, const Timer& timer) {
  // callDepth is saved here and restored after the call, because a throw out of the callback can
  // skip the code that would lower it. Script throws and SwfErrors are swallowed, while aborts are
  // reported.
  int savedDepth = vm.callDepth;
  try {
    if (timer.method.empty()) {
      vm.Call(timer.callback, Value(), timer.args);
    } else {
      Value method = vm.GetMember(timer.callback, timer.method);
      vm.Call(method, timer.callback, timer.args);
    }
  } catch (const ScriptThrow&) {
  } catch (const ScriptAbort& abort) {
    vm.ReportAbort(abort);
  } catch (const SwfError&) {
  }
  vm.callDepth = savedDepth;
}

// The due timer to call next, or none.
Timer* NextDue(TimerTable& table, double firstNewId, const std::map<double, int>& calls) {
  Timer* next = nullptr;
  for (Timer& timer : table.timers) {
    if (timer.id >= firstNewId || timer.due > table.clock) continue;
    if (auto count = calls.find(timer.id);
        count != calls.end() && count->second >= kMaxTimerCallsPerRun)
      continue;
    if (!next || timer.due < next->due) next = &timer;
  }
  return next;
}

}  // namespace

void TimerTable::Trace(std::vector<GcCell*>& work) const {
  for (const Timer& timer : timers) {
    TraceValue(timer.callback, work);
    for (const Value& arg : timer.args) TraceValue(arg, work);
  }
}

void RunDueTimers(Vm& vm) {
  if (vm.runDepth > 0) return;
  TimerTable& table = vm.timers;
  const double firstNewId = table.nextId;
  std::map<double, int> calls;
  while (Timer* timer = NextDue(table, firstNewId, calls)) {
    // The record is copied first, because erase_if and anything the callback adds can move or
    // destroy the vector element the pointer refers to.
    Timer fired = *timer;
    if (!timer->repeat) {
      std::erase_if(table.timers, [&](const Timer& t) { return t.id == fired.id; });
    } else {
      // Each call advances due by one interval, so a timer with interval 100 that was due at 100
      // fires for 100, 200 and 300 in one pass at clock 350, unless the cap stops it first. Once
      // the cap is hit while it is still behind, it is moved to clock + interval.
      timer->due += timer->interval;
      if (++calls[fired.id] >= kMaxTimerCallsPerRun && timer->due <= table.clock)
        timer->due = table.clock + timer->interval;
    }
    Fire(vm, fired);
    vm.DrainQueue();
  }
}

void InstallTimerBuiltins(Vm& vm) {
  struct Function {
    const char* name;
    NativeFn fn;
  };
  for (const Function& f : {Function{"setInterval", SetInterval},
                            {"clearInterval", ClearTimer},
                            {"setTimeout", SetTimeout},
                            {"clearTimeout", ClearTimer}})
    DefineMethod(vm, vm.global, f.name, f.fn);
}

}  // namespace vantrel::player
