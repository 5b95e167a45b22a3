#include "core/player/shared_string.h"

#include <gtest/gtest.h>

#include <string>

namespace vantrel::player {
namespace {

// Appending to a string that ends its buffer fills the spare room: 100,000 single-character
// appends copy about as many bytes as they add, not the whole string each time.
TEST(SharedStringTest, AppendsFillTheSpareRoomOfTheBuffer) {
  size_t before = SharedString::LiveBytes();
  {
    SharedString text;
    const char* buffer = nullptr;
    int moves = 0;
    for (int i = 0; i < 100'000; ++i) {
      text = SharedString::Concat(text, "x");
      if (text.data() != buffer) ++moves;
      buffer = text.data();
    }
    EXPECT_EQ(text.size(), 100'000u);
    EXPECT_EQ(text.view(), std::string(100'000, 'x'));
    // The buffer doubles when full: a few dozen moves at most.
    EXPECT_LT(moves, 80);
    // Only what is alive counts: the text and its spare room, not every string made on the way.
    EXPECT_LT(SharedString::LiveBytes() - before, 500'000u);
  }
  EXPECT_EQ(SharedString::LiveBytes(), before);
}

// Strings stay what they were: an append after an older string's end does not reach it, and an
// append to an older string copies.
TEST(SharedStringTest, EarlierStringsKeepTheirText) {
  SharedString base = SharedString::Concat(SharedString(std::string(60, 'a')), "b");
  SharedString longer = SharedString::Concat(base, "c");
  SharedString other = SharedString::Concat(base, "d");  // base no longer ends the buffer
  EXPECT_EQ(base.view(), std::string(60, 'a') + "b");
  EXPECT_EQ(longer.view(), std::string(60, 'a') + "bc");
  EXPECT_EQ(other.view(), std::string(60, 'a') + "bd");
  EXPECT_EQ(longer.data(), base.data());
  EXPECT_NE(other.data(), base.data());
  SharedString twice = SharedString::Concat(longer, longer.view());
  EXPECT_EQ(twice.view(), std::string(60, 'a') + "bc" + std::string(60, 'a') + "bc");
}

TEST(SharedStringTest, HashesFoldCaseAndPathsAreKnown) {
  EXPECT_EQ(SharedString("onEnterFrame").Hash(), SharedString("ONENTERFRAME").Hash());
  EXPECT_NE(SharedString("a").Hash(), SharedString("b").Hash());
  EXPECT_TRUE(SharedString("_root.x").MayBePath());
  EXPECT_TRUE(SharedString("/clip:x").MayBePath());
  EXPECT_FALSE(SharedString("counter").MayBePath());
  EXPECT_FALSE(SharedString().MayBePath());
}

}  // namespace
}  // namespace vantrel::player
