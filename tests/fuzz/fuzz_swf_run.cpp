// Loads a fuzzed movie and plays it for a few frames. Input that is not a movie becomes the
// action bytecode of a small two-frame movie, so the interpreter sees most of the fuzzing.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/player/engine.h"
#include "core/sound/mixer.h"

namespace {

struct CallingHost : vantrel::player::EngineHost {
  vantrel::player::Engine* engine = nullptr;
  int calls = 0;
  void OnFSCommand(const std::string& command, const std::string& args) override {
    // Call back into the engine from inside the running action, as hosts do.
    if (!engine || ++calls > 50) return;
    engine->SetVariable(command, args);
    engine->GetVariable(args);
    if (!command.empty() && command[0] == 'g') engine->GotoFrame(static_cast<int>(args.size()));
    if (!command.empty() && command[0] == 'l') engine->GotoLabel(args);
  }
  void OnTrace(const std::string&) override {}
  // A clock that moves a millisecond at every reading, so runs repeat exactly.
  double ClockMilliseconds() override { return now += 1; }
  double now = 0;
};

void Put16(std::vector<uint8_t>& out, size_t value) {
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
}

void PutTag(std::vector<uint8_t>& out, int code, const uint8_t* body, size_t size) {
  Put16(out, static_cast<size_t>(code << 6) | 0x3F);
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(size >> shift));
  out.insert(out.end(), body, body + size);
}

std::vector<uint8_t> WrapAsMovie(const uint8_t* data, size_t size, uint8_t version) {
  std::vector<uint8_t> body{0x80, 0x00, 0x01, 0x57, 0xC0, 0x00, 0x00,
                            0xFA, 0x00, 0x00, 0x0C, 0x02, 0x00};
  PutTag(body, 12, data, size);
  PutTag(body, 1, nullptr, 0);
  PutTag(body, 43, reinterpret_cast<const uint8_t*>("l\0"), 2);
  PutTag(body, 12, data, size);
  PutTag(body, 1, nullptr, 0);
  PutTag(body, 0, nullptr, 0);
  std::vector<uint8_t> movie{'F', 'W', 'S', version};
  size_t total = body.size() + 8;
  for (int shift = 0; shift < 32; shift += 8) movie.push_back(static_cast<uint8_t>(total >> shift));
  movie.insert(movie.end(), body.begin(), body.end());
  return movie;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  bool isMovie =
      size >= 3 && (data[0] == 'F' || data[0] == 'C') && data[1] == 'W' && data[2] == 'S';
  std::vector<uint8_t> movie =
      isMovie ? std::vector<uint8_t>(data, data + size)
              : WrapAsMovie(data, size, size ? static_cast<uint8_t>(4 + data[0] % 7) : 8);
  CallingHost host;
  vantrel::player::Engine engine(host);
  host.engine = &engine;
  // The movie's sounds are decoded and mixed as a player would hear them.
  auto mixer = std::make_shared<vantrel::sound::Mixer>();
  engine.SetMixer(mixer);
  std::vector<int16_t> heard(2 * 64);
  try {
    engine.Load(movie);
  } catch (const vantrel::player::SwfError&) {
    return 0;
  }
  // Some 20,000 actions per script: the clock is read once every 4096 of them.
  engine.SetScriptTimeLimit(0.005);
  for (int tick = 0; tick < 4; ++tick) {
    engine.Tick();
    mixer->Mix(heard);
  }
  engine.GetVariable("a.b");
  return 0;
}
