/*
 * Builds a one-frame test movie from raw tags, plays it once in an engine whose host ignores
 * commands and traces, and renders it into a canvas whose pixels tests read one by one. MovieWith
 * assembles the movie, Stage loads and ticks it, Draw renders, At reads a pixel, and Near compares
 * pixels with a per-channel tolerance.
 */
#pragma once
// Plays a test movie for a frame and draws it, for checks of single pixels.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "core/player/engine.h"
#include "core/stage_view/renderer.h"
#include "tag_writer.h"

namespace vantrel::render::testing {

class SilentHost : public player::EngineHost {
 public:
  void OnFSCommand(const std::string&, const std::string&) override {}
  void OnTrace(const std::string&) override {}
};

// The movie (550 x 400, white unless set) with the tags given in its first frame.
class Stage {
 public:
  // host_ is declared before engine_, so it is constructed first and can be handed over here. The
  // canvas is sized to the display so that At stays in range.
  explicit Stage(player::testing::Movie movie, int width = 550, int height = 400) : engine_(host_) {
    engine_.Load(movie.Build());
    engine_.SetDisplaySize(width, height);
    engine_.Tick();
    canvas_.Resize(width, height);
  }

  player::Engine& Engine() { return engine_; }
  std::vector<IntRect> Draw() {
    // Returns the rectangles repainted by this render, so tests can check what was redrawn.
    return renderer_.Render(engine_, canvas_, engine_.BackgroundColor());
  }
  uint32_t At(int x, int y) const {
    // Row-major ARGB lookup with no bounds check: x must be below the width and y below the
    // height.
    return canvas_.pixels[static_cast<size_t>(y) * canvas_.width + x];
  }
  const Renderer& GetRenderer() const { return renderer_; }

 private:
  SilentHost host_;
  player::Engine engine_;
  Renderer renderer_;
  Canvas canvas_;
};

inline player::testing::Movie MovieWith(const std::vector<std::pair<int, Bytes>>& tags,
                                        int version = 8) {
  player::testing::Movie movie(version);
  movie.Background(0xFFFFFF);
  // Tags go into the first frame in the given order, so each definition must come before any
  // placement that uses it.
  for (const auto& [code, body] : tags) movie.RawTag(code, body);
  movie.EmptyFrame();
  return movie;
}

// Each channel within the tolerance.
inline ::testing::AssertionResult Near(uint32_t actual, uint32_t expected, int tolerance = 3) {
  // Compares all four 8-bit channels, alpha included. For example, 0xFFFF7F7F against 0xFFFF8080
  // differs by 1 in green and blue, which passes at the default tolerance of 3.
  for (int shift = 0; shift < 32; shift += 8) {
    int a = (actual >> shift) & 0xFF, e = (expected >> shift) & 0xFF;
    if (std::abs(a - e) > tolerance) {
      char text[64];
      std::snprintf(text, sizeof text, "pixel %08X, expected %08X", actual, expected);
      return ::testing::AssertionFailure() << text;
    }
  }
  return ::testing::AssertionSuccess();
}

}  // namespace vantrel::render::testing
