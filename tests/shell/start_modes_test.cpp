/*
 * Tables the command-line rules. Only the first parameter decides, with case ignored, between
 * screen saver, configuration, preview and normal start, and IsScreenSaverRun must agree with the
 * screen saver mode. Each case's first parameter is streamed into the failure message so a failing
 * row is recognisable.
 */
#include "shell/start_modes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vantrel {
namespace {

struct ModeCase {
  std::vector<std::string> parameters;
  StartMode mode;
  bool screenSaverRun;
};

class StartModeTest : public testing::TestWithParam<ModeCase> {};

TEST_P(StartModeTest, FirstParameterChoosesTheMode) {
  const ModeCase& c = GetParam();
  const std::string shown = c.parameters.empty() ? "(none)" : c.parameters.front();
  EXPECT_EQ(StartModeFor(c.parameters), c.mode) << shown;
  EXPECT_EQ(IsScreenSaverRun(c.parameters), c.screenSaverRun) << shown;
}

// /S must stand alone: /Sx and /save both start normally. /C and /P accept anything after the
// letter, such as :1234, a space and a number, or xyz, and a dash works like a slash for C. An
// empty parameter, a bare letter or a lone slash start normally, and a movie name in first place
// overrides a later /s.
INSTANTIATE_TEST_SUITE_P(Table, StartModeTest,
                         testing::Values(ModeCase{{"/S"}, StartMode::kScreenSaver, true},
                                         ModeCase{{"/s"}, StartMode::kScreenSaver, true},
                                         ModeCase{{"/s", "/c"}, StartMode::kScreenSaver, true},
                                         ModeCase{{"/Sx"}, StartMode::kNormal, false},
                                         ModeCase{{"/save"}, StartMode::kNormal, false},
                                         ModeCase{{"/C"}, StartMode::kConfiguration, false},
                                         ModeCase{{"/c:1234"}, StartMode::kConfiguration, false},
                                         ModeCase{{"-c"}, StartMode::kConfiguration, false},
                                         ModeCase{{"-C:99"}, StartMode::kConfiguration, false},
                                         ModeCase{{}, StartMode::kNormal, false},
                                         ModeCase{{"/P"}, StartMode::kPreview, false},
                                         ModeCase{{"/p 1234"}, StartMode::kPreview, false},
                                         ModeCase{{"/pxyz"}, StartMode::kPreview, false},
                                         ModeCase{{""}, StartMode::kNormal, false},
                                         ModeCase{{"c"}, StartMode::kNormal, false},
                                         ModeCase{{"/"}, StartMode::kNormal, false},
                                         ModeCase{{"movie.swf", "/s"}, StartMode::kNormal, false}),
                         [](const auto& info) { return std::to_string(info.index); });

TEST(UpperParameterTest, UpperCasesOnlyAsciiLetters) {
  // The byte \xe9 must come back unchanged, so upper-casing touches only a to z and does not
  // depend on the locale.
  EXPECT_EQ(UpperParameter("/c:ab\xe9"), "/C:AB\xe9");
}

}  // namespace
}  // namespace vantrel
