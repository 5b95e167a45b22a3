/*
 * vantrel-render loads an SWF, plays a given number of frames, and writes the stage as one PNG.
 * RenderHost queues the movie's requests to load pictures into clips, and PlayFrames calls
 * FinishLoads between frames to read local files into their target clips. Without a width or
 * height given, the picture size comes from the movie's header, in pixels. Problems with the input
 * or usage end the program with status 2; problems found while drawing are printed, and the
 * picture is still written.
 */
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "core/player/engine.h"
#include "core/render/font_files.h"
#include "core/render/png_writer.h"
#include "core/stage_view/playback.h"
#include "core/stage_view/render_options.h"
#include "core/stage_view/renderer.h"

namespace {

using namespace vantrel;

constexpr int kBadInput = 2;

// Takes the movie's loads of local pictures into clips, to be finished between frames; the
// movie's folder is where relative addresses start.
class RenderHost : public player::EngineHost {
 public:
  explicit RenderHost(std::filesystem::path folder) : folder_(std::move(folder)) {}

  void OnFSCommand(const std::string&, const std::string&) override {}
  void OnTrace(const std::string&) override {}
  // Only LoadMovie requests are kept; any other URL request is ignored.
  void OnUrlRequest(const player::UrlRequest& request) override {
    if (request.kind == player::UrlRequestKind::LoadMovie) loads_.push_back(request);
  }

  void FinishLoads(player::Engine& engine) {
    std::vector<player::UrlRequest> loads;
    // Swapping the queue out means loads requested while these run are queued for the next round,
    // not added to the vector being walked.
    loads.swap(loads_);
    for (const player::UrlRequest& load : loads) {
      auto path = LocalPath(load.url);
      if (!path) continue;
      std::ifstream in(*path, std::ios::binary);
      std::vector<uint8_t> bytes(std::istreambuf_iterator<char>(in), {});
      // A file that cannot be opened, or whose read stops before its end, is skipped without a
      // message; an SWF that fails to load is reported, and the remaining loads go on.
      if (!in.eof() && !in) continue;
      try {
        engine.LoadIntoClip(load.target, bytes);
      } catch (const player::SwfError& error) {
        std::fprintf(stderr, "vantrel-render: %s: %s\n", load.url.c_str(), error.message.c_str());
      }
    }
  }

 private:
  // Plain paths and file: addresses; anything with another scheme is not fetched.
  std::optional<std::filesystem::path> LocalPath(std::string url) const {
    if (url.rfind("file:///", 0) == 0) return std::filesystem::path(url.substr(8));
    if (url.find("://") != std::string::npos || url.empty()) return std::nullopt;
    // Joining an absolute path onto the folder gives the absolute path itself, so only relative
    // names start from the movie's folder.
    return folder_ / url;
  }

  std::filesystem::path folder_;
  std::vector<player::UrlRequest> loads_;
};

std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw Failure("cannot read the movie '" + path + "'");
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  // The stream is closed before it is checked, so a failed final flush also counts; on failure the
  // partial file is removed.
  out.close();
  if (!out) {
    std::remove(path.c_str());
    throw Failure("cannot write the picture '" + path + "'");
  }
}

// Twips to pixels, rounded up, with at least 1. For example, 0 to 11000 twips gives (11000 + 19) /
// 20 = 550. The subtraction is done in 64 bits, so far-apart bounds cannot overflow.
int MovieSide(int32_t minTwips, int32_t maxTwips) {
  return std::max(1, static_cast<int>((static_cast<int64_t>(maxTwips) - minTwips + 19) / 20));
}

int Render(const render::RenderOptions& options) {
  std::vector<uint8_t> bytes = ReadFile(options.movie);
  RenderHost host(std::filesystem::path(options.movie).parent_path());
  player::Engine engine(host);
  engine.SetDeviceFonts(std::make_shared<render::FontFiles>(render::FontFiles::SystemFolders()));
  try {
    engine.Load(bytes);
  } catch (const player::SwfError& error) {
    throw Failure("'" + options.movie + "' cannot be played: " + error.message);
  }
  const player::MovieHeader& header = engine.Header();
  // A width or height of 0 means it was not given, and the movie's own size is used.
  int width = options.width ? options.width : MovieSide(header.xMinTwips, header.xMaxTwips);
  int height = options.height ? options.height : MovieSide(header.yMinTwips, header.yMaxTwips);
  engine.SetDisplaySize(width, height);
  engine.SetScaleMode(player::ScaleModeName(options.scale));
  engine.SetQuality(options.quality);
  // Frames are played before the canvas is drawn, so the picture shows the state after the last
  // frame, including any loads finished between frames.
  render::PlayFrames(engine, options.frames, [&] { host.FinishLoads(engine); });

  render::Canvas canvas;
  canvas.Resize(width, height);
  render::Renderer renderer;
  renderer.Render(engine, canvas, engine.BackgroundColor());
  // Problems found while drawing are printed but do not stop the PNG from being written.
  for (const std::string& problem : renderer.Problems())
    std::fprintf(stderr, "vantrel-render: %s: %s\n", options.movie.c_str(), problem.c_str());
  WriteFile(options.out, render::EncodePng(canvas));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    render::RenderOptions options =
        render::ParseRenderOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (options.help) {
      std::fputs(render::kRenderUsage, stdout);
      return 0;
    }
    return Render(options);
  } catch (const render::RenderUsageError& error) {
    std::fprintf(stderr, "vantrel-render: %s\n%s", error.what(), render::kRenderUsage);
    return kBadInput;
  } catch (const Failure& failure) {
    std::fprintf(stderr, "vantrel-render: %s\n", failure.what());
    return kBadInput;
  }
}
