/*
 * Tests the helpers behind device input and output. Joystick buttons become input steps and
 * joystick positions become screen points in a window's client area. Wave volume and balance
 * convert to and from two channel levels. Text splits into lines and is laid out over pages, and a
 * drive letter is taken from text.
 */
#include "core/media/device_mapping.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

using Kind = InputStep::Kind;

TEST(JoystickPressSteps, EveryHeldButtonGivesACompleteStroke) {
  const std::vector<InputStep> steps = JoystickPressSteps({true, true, true, false});
  // Every down step comes first, in button order, then the up steps in that order; buttons one to
  // four give the left mouse button and keys 0x20, 0x41 and 0x53.
  const std::vector<InputStep> expected = {{Kind::kLeftButtonDown, 0}, {Kind::kKeyDown, 0x20},
                                           {Kind::kKeyDown, 0x41},     {Kind::kLeftButtonUp, 0},
                                           {Kind::kKeyUp, 0x20},       {Kind::kKeyUp, 0x41}};
  EXPECT_EQ(steps, expected);
  EXPECT_EQ(JoystickPressSteps({false, false, false, true}),
            (std::vector<InputStep>{{Kind::kKeyDown, 0x53}, {Kind::kKeyUp, 0x53}}));
  EXPECT_TRUE(JoystickPressSteps({}).empty());
}

TEST(JoystickPointer, MapsTheFullRangeOntoTheClientArea) {
  // Outer 400 x 300 at (100, 50); client 392 x 270: non-client height 30.
  const WindowFrame window{100, 50, 400, 300, 392, 270};
  struct Case {
    std::uint32_t x, y;
    ScreenPoint expected;
  };
  // Position 0 gives the window's left and 77, three above the client top at 80; 65535 gives 100 +
  // 392 and 77 + 270.
  const Case cases[] = {
      {0, 0, {100, 50 + 30 - 3}},
      {65535, 65535, {100 + 392, 50 + 30 - 3 + 270}},
      // 32768 / 65535 × 392 = 196.0030; × 270 = 135.0021.
      {32768, 32768, {296, 77 + 135}},
      // 1 / 65535 × 392 = 0.006: rounds to 0.
      {1, 1, {100, 77}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(JoystickPointer(c.x, c.y, 65535, 65535, window), c.expected) << c.x;
  }
}

TEST(JoystickPointer, RoundsHalvesToEven) {
  // x: 1 / 4 × 2 = 0.5 -> 0; 3 / 4 × 2 = 1.5 -> 2.
  const WindowFrame window{0, 0, 2, 2, 2, 2};
  // x is 0.5, rounded to 0, and y is 1.5, rounded to 2; y also starts 3 above the client top, here
  // 0.
  EXPECT_EQ(JoystickPointer(1, 3, 4, 4, window), (ScreenPoint{0, -3 + 2}));
}

TEST(JoystickPointer, SkipsAWindowWithoutClientArea) {
  // A zero client height, or a zero x range, gives nullopt.
  EXPECT_EQ(JoystickPointer(5, 5, 10, 10, {0, 0, 100, 30, 100, 0}), std::nullopt);
  EXPECT_EQ(JoystickPointer(5, 5, 0, 10, {0, 0, 100, 100, 90, 90}), std::nullopt);
}

TEST(WaveVolume, VolumeAndBalanceRoundTripThroughTheChannels) {
  struct Case {
    VolumeAndBalance setting;
    WaveChannels channels;
  };
  // Volume 127 with balance 50 is full on both sides. Balance below 50 scales the right channel by
  // balance / 50, and above 50 scales the left by (100 − balance) / 50. VolumeAndBalanceOf must
  // give back each setting.
  const Case cases[] = {
      {{127, 50}, {0xFFFF, 0xFFFF}}, {{0, 50}, {0, 0}},
      {{127, 0}, {0xFFFF, 0}},       {{127, 100}, {0, 0xFFFF}},
      {{127, 25}, {0xFFFF, 32768}},  // 65535 × 25 / 50 = 32767.5 -> 32768
      {{127, 75}, {32768, 0xFFFF}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ChannelsOf(c.setting), c.channels) << c.setting.volume << " " << c.setting.balance;
    EXPECT_EQ(VolumeAndBalanceOf(c.channels), c.setting) << c.setting.balance;
  }
}

TEST(WaveVolume, ArgumentsAreOneByteOnTheControlsScale) {
  // Volume keeps its argument's low byte, then caps at 127 (266 gives 10, 200 gives 127); balance
  // 158 gives 30, and 120 caps at 100.
  EXPECT_EQ(WaveVolumeOfArgument(64), 64);
  EXPECT_EQ(WaveVolumeOfArgument(200), 127);
  EXPECT_EQ(WaveVolumeOfArgument(256 + 10), 10);
  EXPECT_EQ(WaveBalanceOfArgument(128 + 30), 30);
  EXPECT_EQ(WaveBalanceOfArgument(120), 100);
}

TEST(WaveVolume, AdvancedValuePacksLeftLowAndRightHigh) {
  // Left fills the low 16 bits and right the high 16, so 65536 on the left carries into bit 16;
  // ChannelsOfValue splits them back.
  EXPECT_EQ(WaveOutVolumeValue(65535, 0), 0x0000FFFFu);
  EXPECT_EQ(WaveOutVolumeValue(0, 65535), 0xFFFF0000u);
  EXPECT_EQ(WaveOutVolumeValue(65536, 0), 0x00010000u);  // spills into the right channel
  EXPECT_EQ(ChannelsOfValue(WaveOutVolumeValue(65535, 0)), (WaveChannels{0xFFFF, 0}));
}

TEST(PrintLines, SplitsAtEveryKindOfLineEnd) {
  // CR LF, LF and CR each end a line, and LF then CR are two ends; a final end adds no empty line,
  // an empty line between ends stays, and empty text gives none.
  EXPECT_EQ(PrintLines("a\r\nb\nc\rd"), (std::vector<std::string>{"a", "b", "c", "d"}));
  EXPECT_EQ(PrintLines("a\n\nb\r\n"), (std::vector<std::string>{"a", "", "b"}));
  EXPECT_EQ(PrintLines("\n\r"), (std::vector<std::string>{"", ""}));
  EXPECT_TRUE(PrintLines("").empty());
}

TEST(PrintLayout, StartsANewPageWhenALineWouldPassTheBottom) {
  const std::vector<PrintedLine> placed = PrintLayout({10, 10, 20, 10}, 40);
  // Line 3 would take 30 to 50 on page 0, so it goes to page 1 (20 to 40); line 4 would take 40
  // to 50 there, so it goes to page 2.
  const std::vector<PrintedLine> expected = {{0, 10}, {0, 20}, {1, 20}, {2, 10}};
  EXPECT_EQ(placed, expected);
}

TEST(CdDriveLetter, TakesTheFirstCharacterInUpperCase) {
  // Only the first character counts, upper-cased; empty text gives nullopt.
  EXPECT_EQ(CdDriveLetter("d:\\"), 'D');
  EXPECT_EQ(CdDriveLetter("E"), 'E');
  EXPECT_EQ(CdDriveLetter(""), std::nullopt);
}

}  // namespace
}  // namespace vantrel
