// Speed of the built-in player's interpreter: actions per second on a loop-heavy movie and
// script function calls per second. Prints figures; never fails on a time.
#include <chrono>
#include <cstdio>

#include "../tests/core/player/swf_builder.h"
#include "core/player/engine.h"

namespace {

using vantrel::player::testing::Actions;
using vantrel::player::testing::Movie;

struct QuietHost : vantrel::player::EngineHost {
  void OnFSCommand(const std::string&, const std::string&) override {}
  void OnTrace(const std::string& text) override { last = text; }
  std::string last;
};

constexpr int kIterations = 100000;

// r1 counts to kIterations while r2 sums: 15 actions per pass.
Actions CountingLoop() {
  Actions a;
  a.PushInt(0).StoreRegister(1).Op(0x17).PushInt(0).StoreRegister(2).Op(0x17);
  a.Label("loop").PushRegister(1).PushInt(kIterations).Op(0x48).Op(0x12).If("done");
  a.PushRegister(2).PushRegister(1).Op(0x47).StoreRegister(2).Op(0x17);
  a.PushRegister(1).Op(0x50).StoreRegister(1).Op(0x17).Jump("loop");
  a.Label("done").PushRegister(2).Op(0x26);
  return a;
}

// Calls a two-argument script function once per pass.
Actions CallingLoop() {
  Actions body;
  body.PushRegister(1).PushRegister(2).Op(0x47).Op(0x3E);
  Actions a;
  a.Function2("add", 3, 0x2A, {{1, "x"}, {2, "y"}}, body);
  a.PushInt(0).StoreRegister(1).Op(0x17).PushInt(0).StoreRegister(2).Op(0x17);
  a.Label("loop").PushRegister(1).PushInt(kIterations).Op(0x48).Op(0x12).If("done");
  a.PushRegister(1).PushRegister(2).PushInt(2).Push("add").Op(0x3D).StoreRegister(2).Op(0x17);
  a.PushRegister(1).Op(0x50).StoreRegister(1).Op(0x17).Jump("loop");
  a.Label("done").PushRegister(2).Op(0x26);
  return a;
}

double SecondsFor(const Actions& frameCode, int frames, std::string& result) {
  QuietHost host;
  vantrel::player::Engine engine(host);
  engine.Load(Movie().Frame(frameCode).Frame(frameCode).Build());
  engine.SetActionBudget(100'000'000);
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < frames; ++i) engine.Tick();
  auto elapsed = std::chrono::steady_clock::now() - start;
  result = host.last;
  return std::chrono::duration<double>(elapsed).count();
}

}  // namespace

int main() {
  constexpr int kFrames = 10;
  std::string result;
  double loopSeconds = SecondsFor(CountingLoop(), kFrames, result);
  double actions = 15.0 * kIterations * kFrames;
  std::printf("loop movie: %d frames of %d passes (sum %s) in %.3f s: %.2f million actions/s\n",
              kFrames, kIterations, result.c_str(), loopSeconds, actions / loopSeconds / 1e6);
  double callSeconds = SecondsFor(CallingLoop(), kFrames, result);
  double calls = static_cast<double>(kIterations) * kFrames;
  std::printf("call movie: %d frames of %d calls (sum %s) in %.3f s: %.0f thousand calls/s\n",
              kFrames, kIterations, result.c_str(), callSeconds, calls / callSeconds / 1e3);
  return 0;
}
