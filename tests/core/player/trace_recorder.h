#pragma once
// An engine host that keeps what the movie traces and ignores its commands.
#include <string>
#include <vector>

#include "core/player/engine.h"

namespace vantrel::player::testing {

struct TraceRecorder : EngineHost {
  void OnFSCommand(const std::string&, const std::string&) override {}
  void OnTrace(const std::string& text) override { traces.push_back(text); }
  std::vector<std::string> traces;
};

}  // namespace vantrel::player::testing
