// Frame cost of the renderer: plays a movie and draws every frame into a canvas of each size
// given, printing the CPU time per frame (the engine's frame and the drawing, apart and
// together). Prints figures only.
//
//     bench_render MOVIE.swf FRAMES WIDTHxHEIGHT...
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/player/engine.h"
#include "core/stage_view/renderer.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

using namespace vantrel;

class QuietHost : public player::EngineHost {
 public:
  void OnFSCommand(const std::string&, const std::string&) override {}
  void OnTrace(const std::string&) override {}
};

// CPU time of the process; the Windows C library's clock() counts wall time instead.
double CpuMilliseconds() {
#ifdef _WIN32
  FILETIME created, exited, kernel, user;
  GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
  auto ticks = [](const FILETIME& t) {
    return (uint64_t{t.dwHighDateTime} << 32) | t.dwLowDateTime;
  };
  return static_cast<double>(ticks(kernel) + ticks(user)) / 10000.0;
#else
  return 1000.0 * static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
#endif
}

void Measure(const std::vector<uint8_t>& bytes, int frames, int width, int height) {
  QuietHost host;
  player::Engine engine(host);
  engine.Load(bytes);
  engine.SetDisplaySize(width, height);
  render::Renderer renderer;
  render::Canvas canvas;
  canvas.Resize(width, height);
  double interval = 1000.0 / engine.Header().frameRate;
  double tickTime = 0, drawTime = 0;
  long long pixels = 0;
  for (int frame = 0; frame < frames; ++frame) {
    double start = CpuMilliseconds();
    engine.AdvanceClock(interval);
    engine.Tick();
    double ticked = CpuMilliseconds();
    for (const render::IntRect& rect : renderer.Render(engine, canvas, engine.BackgroundColor()))
      pixels += static_cast<long long>(rect.Width()) * rect.Height();
    double drawn = CpuMilliseconds();
    // The first frame decodes the characters; it is not counted.
    if (frame == 0) continue;
    tickTime += ticked - start;
    drawTime += drawn - ticked;
  }
  int counted = frames - 1;
  std::printf(
      "%dx%d: %d frames, CPU per frame %.2f ms (engine %.2f ms, drawing %.2f ms), "
      "%.0f%% of the stage redrawn per frame\n",
      width, height, counted, (tickTime + drawTime) / counted, tickTime / counted,
      drawTime / counted, 100.0 * pixels / (static_cast<double>(width) * height * frames));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: bench_render MOVIE.swf FRAMES WIDTHxHEIGHT...\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  std::vector<uint8_t> bytes(std::istreambuf_iterator<char>(in), {});
  int frames = std::max(2, std::atoi(argv[2]));
  for (int i = 3; i < argc; ++i) {
    int width = 0, height = 0;
    if (std::sscanf(argv[i], "%dx%d", &width, &height) != 2 || width <= 0 || height <= 0) {
      std::fprintf(stderr, "bench_render: '%s' is not WIDTHxHEIGHT\n", argv[i]);
      return 2;
    }
    Measure(bytes, frames, width, height);
  }
  return 0;
}
