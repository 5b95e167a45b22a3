// Loads fuzzed bytes as a movie: any outcome but a clean load or an SwfError is a defect.
#include <cstddef>
#include <cstdint>

#include "core/player/engine.h"

namespace {

struct SilentHost : vantrel::player::EngineHost {
  void OnFSCommand(const std::string&, const std::string&) override {}
  void OnTrace(const std::string&) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SilentHost host;
  vantrel::player::Engine engine(host);
  try {
    engine.Load({data, size});
  } catch (const vantrel::player::SwfError&) {
  }
  return 0;
}
