/*
 * Checks the renderer's command-line parsing. Every flag lands in its field, defaults fill in when
 * only the movie and output are given, and each argument list that breaks the usage throws
 * RenderUsageError.
 */
#include "core/stage_view/render_options.h"

#include <gtest/gtest.h>

namespace vantrel::render {
namespace {

TEST(RenderOptions, ReadsEveryOption) {
  RenderOptions options =
      ParseRenderOptions({"m.swf", "--out", "p.png", "--frames", "11", "--size", "640x480",
                          "--scale", "no-scale", "--quality", "low"});
  EXPECT_EQ(options.movie, "m.swf");
  EXPECT_EQ(options.out, "p.png");
  EXPECT_EQ(options.frames, 11);
  EXPECT_EQ(options.width, 640);
  EXPECT_EQ(options.height, 480);
  EXPECT_EQ(options.scale, player::ScaleMode::NoScale);
  EXPECT_EQ(options.quality, player::Quality::Low);
  // Flags may come before the movie path. Unset options default to 1 frame, width 0, show-all
  // scaling and high quality.
  RenderOptions plain = ParseRenderOptions({"--out", "p.png", "m.swf"});
  EXPECT_EQ(plain.frames, 1);
  EXPECT_EQ(plain.width, 0);
  EXPECT_EQ(plain.scale, player::ScaleMode::ShowAll);
  EXPECT_EQ(plain.quality, player::Quality::High);
}

TEST(RenderOptions, RejectsWhatDoesNotFollowTheUsage) {
  // Covers a missing movie or output, a flag with no value, two movies, frame counts that are
  // zero, negative or too large, a size without "x" or with a zero side, unknown scale and quality
  // names, and an unknown flag.
  const std::vector<std::vector<std::string>> bad = {
      {"--out", "p.png"},
      {"m.swf"},
      {"m.swf", "--out"},
      {"m.swf", "n.swf", "--out", "p.png"},
      {"m.swf", "--out", "p.png", "--frames", "0"},
      {"m.swf", "--out", "p.png", "--frames", "-3"},
      {"m.swf", "--out", "p.png", "--frames", "99999999999"},
      {"m.swf", "--out", "p.png", "--size", "640"},
      {"m.swf", "--out", "p.png", "--size", "0x10"},
      {"m.swf", "--out", "p.png", "--scale", "noBorder"},
      {"m.swf", "--out", "p.png", "--quality", "best"},
      {"m.swf", "--out", "p.png", "--colour", "red"},
  };
  // args.back() labels which list failed.
  for (const auto& args : bad)
    EXPECT_THROW(ParseRenderOptions(args), RenderUsageError) << args.back();
}

}  // namespace
}  // namespace vantrel::render
