/*
 * Checks two parts of closing the window through parameter tables. DecideClose gets a close rule
 * that is read back from an example settings record whose closing line is replaced. The test
 * compares the returned allowed, exit-handler and minimise flags with each row. RunFadeOut runs on
 * a HostState and records its callbacks in order. The test checks that a message pump comes before
 * each opacity it sets, and that FadeDone is set exactly when it set at least one opacity.
 */
#include "shell/close_sequence.h"

#include <gtest/gtest.h>

#include "core/settings/settings_lines.h"

#include <string>
#include <vector>

namespace vantrel {
namespace {

struct DecisionCase {
  const char* rule;
  bool escape;
  const char* label;
  bool force;
  bool allowed, playHandler, minimise;
};

class DecideCloseTest : public testing::TestWithParam<DecisionCase> {};

TEST_P(DecideCloseTest, FollowsRuleHandlerAndForce) {
  const DecisionCase& c = GetParam();
  std::vector<std::string> lines = SettingsRecord::Example().Lines();
  // The settings line constants count from 1, so the vector index is one less.
  lines[settings_line::kClosing - 1] = c.rule;
  // Going through ReadSettingsMeaning means the rule text is interpreted as a real settings file
  // would be, including lower case and empty text.
  const CloseRule rule = ReadSettingsMeaning(SettingsRecord(lines)).closeRule;
  const CloseDecision d = DecideClose(rule, c.escape, c.label, c.force);
  const std::string which = std::string(c.rule) + (c.escape ? " escape" : "") + " label '" +
                            c.label + "'" + (c.force ? " force" : "");
  EXPECT_EQ(d.allowed, c.allowed) << which;
  EXPECT_EQ(d.playExitHandler, c.playHandler) << which;
  EXPECT_EQ(d.minimise, c.minimise) << which;
}

// In the table, "esc" and the empty rule act like ESC. NOKE refuses only the Escape key, and AF4
// refuses both. A label refuses the close but plays the handler. Every forced row is allowed and
// minimises, and plays the handler only when there is a label.
INSTANTIATE_TEST_SUITE_P(
    Table, DecideCloseTest,
    testing::Values(DecisionCase{"ESC", false, "", false, true, false, false},
                    DecisionCase{"ESC", true, "", false, true, false, false},
                    DecisionCase{"NOKE", false, "", false, true, false, false},
                    DecisionCase{"NOKE", true, "", false, false, false, false},
                    DecisionCase{"AF4", false, "", false, false, false, false},
                    DecisionCase{"AF4", true, "", false, false, false, false},
                    DecisionCase{"esc", true, "", false, true, false, false},
                    DecisionCase{"", true, "", false, true, false, false},
                    DecisionCase{"ESC", false, "bye", false, false, true, false},
                    DecisionCase{"NOKE", false, "bye", false, false, true, false},
                    DecisionCase{"AF4", true, "", true, true, false, true},
                    DecisionCase{"NOKE", true, "", true, true, false, true},
                    DecisionCase{"ESC", true, "bye", true, true, true, true},
                    DecisionCase{"AF4", true, "bye", true, true, true, true}),
    [](const auto& info) { return std::to_string(info.index); });

struct FadeOutCase {
  const char* name;
  bool translucent, fadeOut;
  int alpha, step;
  std::vector<int> opacities;
};

class FadeOutTest : public testing::TestWithParam<FadeOutCase> {};

TEST_P(FadeOutTest, StepsTheOpacityDown) {
  const FadeOutCase& c = GetParam();
  HostState state;
  state.Translucent = c.translucent;
  state.FadeOut = c.fadeOut;
  state.AlphaValue = c.alpha;
  state.FadeOutStep = c.step;
  std::vector<std::string> events;
  std::vector<std::string> expected;
  // The expected events pair each opacity with a message pump before it.
  for (int v : c.opacities) {
    expected.push_back("messages");
    expected.push_back(std::to_string(v));
  }
  RunFadeOut(
      state, [&](int v) { events.push_back(std::to_string(v)); },
      [&] { events.push_back("messages"); });
  EXPECT_EQ(events, expected) << c.name;
  EXPECT_EQ(state.FadeDone, !c.opacities.empty()) << c.name;
}

// The table expects steps down from the opacity while the value stays above 1. For example, 21 by
// 10 gives 21 and 11, and stops before 1. A step of 0 behaves as 1.
INSTANTIATE_TEST_SUITE_P(
    Table, FadeOutTest,
    testing::Values(FadeOutCase{"125 by 10",
                                true,
                                true,
                                125,
                                10,
                                {125, 115, 105, 95, 85, 75, 65, 55, 45, 35, 25, 15, 5}},
                    FadeOutCase{"exact steps", true, true, 21, 10, {21, 11}},
                    FadeOutCase{"step larger than opacity", true, true, 100, 500, {100}},
                    FadeOutCase{"opacity 1", true, true, 1, 10, {}},
                    FadeOutCase{"opacity 0", true, true, 0, 10, {}},
                    FadeOutCase{"step 0 counts as 1", true, true, 4, 0, {4, 3, 2}},
                    FadeOutCase{"fade-out off", true, false, 125, 10, {}},
                    FadeOutCase{"opaque window", false, true, 125, 10, {}}),
    [](const auto& info) { return std::to_string(info.index); });

}  // namespace
}  // namespace vantrel
