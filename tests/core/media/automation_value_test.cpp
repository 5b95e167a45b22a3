/*
 * Tests TypedValue, which builds a value from a type word: string keeps the text, integer takes
 * the number, boolean takes only true or false, and any other word, in another case too, gives
 * nullopt.
 */
#include "core/media/automation_value.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

TEST(TypedValue, BuildsTheValueTheTypeWordNames) {
  EXPECT_EQ(TypedValue("string", "12abc", 12), AutomationValue(std::string("12abc")));
  EXPECT_EQ(TypedValue("integer", "12abc", 12), AutomationValue(std::int32_t{12}));
  EXPECT_EQ(TypedValue("boolean", "true", 0), AutomationValue(true));
  EXPECT_EQ(TypedValue("boolean", "false", 0), AutomationValue(false));
  EXPECT_EQ(TypedValue("string", "", 0), AutomationValue(std::string()));
}

TEST(TypedValue, GivesNothingForOtherWords) {
  EXPECT_EQ(TypedValue("Integer", "5", 5), std::nullopt);
  EXPECT_EQ(TypedValue("boolean", "yes", 0), std::nullopt);
  EXPECT_EQ(TypedValue("boolean", "TRUE", 0), std::nullopt);
  EXPECT_EQ(TypedValue("", "x", 0), std::nullopt);
  EXPECT_EQ(TypedValue("double", "1.5", 1), std::nullopt);
}

}  // namespace
}  // namespace vantrel
