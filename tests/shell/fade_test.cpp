/*
 * Checks RunFadeIn through a table of HostState settings. The test records each opacity it sets
 * and each message pump it asks for, in order. It also checks that FadeDone ends up set if it
 * already was, or if at least one step ran. A separate test makes sure a target and step near the
 * int maximum stop after the first value, instead of wrapping round.
 */
#include "shell/fade.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vantrel {
namespace {

struct FadeCase {
  const char* name;
  bool translucent, fadeIn, fadeDone;
  int alpha, step;
  std::vector<int> opacities;
};

class FadeInTest : public testing::TestWithParam<FadeCase> {};

TEST_P(FadeInTest, StepsTheOpacityUpToTheTarget) {
  const FadeCase& c = GetParam();
  HostState state;
  state.Translucent = c.translucent;
  state.FadeIn = c.fadeIn;
  state.FadeDone = c.fadeDone;
  state.AlphaValue = c.alpha;
  state.FadeInStep = c.step;
  std::vector<std::string> events;
  std::vector<std::string> expected;
  for (int v : c.opacities) {
    expected.push_back("messages");
    expected.push_back(std::to_string(v));
  }
  RunFadeIn(
      state, [&](int v) { events.push_back(std::to_string(v)); },
      [&] { events.push_back("messages"); });
  EXPECT_EQ(events, expected) << c.name;
  EXPECT_EQ(state.FadeDone, c.fadeDone || !c.opacities.empty()) << c.name;
}

// Both ends are included: Range(1, 121, 10) gives 1, 11, …, 121.
std::vector<int> Range(int first, int last, int step) {
  std::vector<int> values;
  for (int v = first; v <= last; v += step) values.push_back(v);
  return values;
}

// Opacities rise from 1 by the step while they stay below the target. For example, 21 by 10 gives
// 1 and 11. A step of 0 or less behaves as 1.
INSTANTIATE_TEST_SUITE_P(
    Settings, FadeInTest,
    testing::Values(FadeCase{"opacity 125 step 10", true, true, false, 125, 10, Range(1, 121, 10)},
                    FadeCase{"step lands on the target", true, true, false, 21, 10, {1, 11}},
                    FadeCase{"step beyond the target", true, true, false, 255, 300, {1}},
                    FadeCase{"opacity 1", true, true, false, 1, 10, {}},
                    FadeCase{"opacity 0", true, true, false, 0, 10, {}},
                    FadeCase{"opacity 2", true, true, false, 2, 10, {1}},
                    FadeCase{"not translucent", false, true, false, 125, 10, {}},
                    FadeCase{"fade-in off", true, false, false, 125, 10, {}},
                    FadeCase{"already faded", true, true, true, 125, 10, {}},
                    FadeCase{"step 0 counts as 1", true, true, false, 4, 0, {1, 2, 3}},
                    FadeCase{"negative step counts as 1", true, true, false, 3, -5, {1, 2}}),
    [](const testing::TestParamInfo<FadeCase>& info) { return std::to_string(info.index); });

TEST(FadeInTest, HugeTargetAndStepDoNotOverflow) {
  HostState state;
  state.Translucent = state.FadeIn = true;
  state.AlphaValue = 2147483647;
  state.FadeInStep = 2147483647;
  std::vector<int> seen;
  RunFadeIn(
      state, [&](int v) { seen.push_back(v); }, [] {});
  // The next value, 1 plus the step, would be past the int maximum. Only the first opacity is
  // expected.
  EXPECT_EQ(seen, std::vector<int>{1});
}

}  // namespace
}  // namespace vantrel
