/*
 * Checks the small text formatters behind the system queries. They cover OS version names, volume
 * serials, display modes, kilobyte counts, file extensions and window lists, then how
 * ProcessStartSettings handles codes and how TrimBlanks trims.
 */
#include "core/system/system_facts.h"

#include <gtest/gtest.h>

#include "core/system/process_start.h"

namespace vantrel {
namespace {

// One row of facts, named by the case it stands for, and the version name it must give.
struct OsCase {
  const char* what;
  OsFacts facts;
  const char* expected;
};

// Exact matches map to names and near misses give "other". In the second family, the text field
// matters: " " gives win98 but " A " gives other, and the fifth field makes 4.10 count as winme.
TEST(OsVersionName, EveryRowOfTheTable) {
  const OsCase cases[] = {
      {"XP", {2, 5, 1, "Service Pack 3"}, "winxp"},
      {"2000", {2, 5, 0, ""}, "win2k"},
      {"NT 4", {2, 4, 0, "Service Pack 6"}, "winnt"},
      {"Server 2003", {2, 5, 2, ""}, "other"},
      {"Windows 7", {2, 6, 1, "Service Pack 1"}, "other"},
      {"NT 3.51", {2, 3, 51, ""}, "other"},
      {"Me", {1, 4, 90, " "}, "winme"},
      {"Me by its kernel", {1, 4, 10, "", true}, "winme"},
      {"98", {1, 4, 10, " "}, "win98"},
      {"98 Second Edition", {1, 4, 10, " A "}, "other"},
      {"95", {1, 4, 0, ""}, "win95"},
      {"95 OSR2", {1, 4, 0, " B"}, "other"},
      {"95 OSR2.5", {1, 4, 3, "C"}, "other"},
      {"95 family, minor past Me", {1, 4, 91, ""}, "other"},
      {"unknown platform", {0, 5, 1, ""}, "other"},
  };
  for (const OsCase& c : cases) EXPECT_EQ(OsVersionName(c.facts), c.expected) << c.what;
}

// The high and low 16 bits are each shown as four upper-case hex digits, zero-padded.
TEST(VolumeSerialText, FourUpperCaseDigitsPerHalf) {
  EXPECT_EQ(VolumeSerialText(0x1A2B03C4), "1A2B-03C4");
  EXPECT_EQ(VolumeSerialText(0), "0000-0000");
  EXPECT_EQ(VolumeSerialText(0xFFFFFFFF), "FFFF-FFFF");
  EXPECT_EQ(VolumeSerialText(0x0000abcd), "0000-ABCD");
}

// The colour count is 2 to the power of the bit depth, so 32 bits gives 4294967296, which does not
// fit in 32 bits. The list is sorted as text, with "1024..." before "640...", keeps duplicates,
// and is joined by commas.
TEST(DisplayModes, ColoursAndTextOrder) {
  EXPECT_EQ(DisplayModeText(640, 480, 8), "640x480:256");
  EXPECT_EQ(DisplayModeText(1024, 768, 16), "1024x768:65536");
  EXPECT_EQ(DisplayModeText(1920, 1080, 32), "1920x1080:4294967296");
  EXPECT_EQ(DisplayModeList({"640x480:256", "1024x768:65536", "640x480:256"}),
            "1024x768:65536,640x480:256,640x480:256");
  EXPECT_EQ(DisplayModeList({}), "");
}

// Bytes are divided by 1024, and a fraction shows only when there is a remainder: 512 extra bytes
// give ".5". The 16 GiB case goes past 32 bits.
TEST(KilobytesText, FractionOnlyWhenNeeded) {
  EXPECT_EQ(KilobytesText(2147483648ULL), "2097152");
  EXPECT_EQ(KilobytesText(2147483648ULL + 512), "2097152.5");
  EXPECT_EQ(KilobytesText(17179869184ULL), "16777216");
}

// Dots in folder names before the last backslash are ignored, and a name that starts with a dot is
// all extension.
TEST(FileExtension, FromTheLastDotOfTheLastName) {
  EXPECT_EQ(FileExtension("x.txt"), ".txt");
  EXPECT_EQ(FileExtension(".txt"), ".txt");
  EXPECT_EQ(FileExtension("c:\\a.b\\archive.tar.gz"), ".gz");
  EXPECT_EQ(FileExtension("c:\\a.b\\readme"), "");
  EXPECT_EQ(FileExtension("readme"), "");
}

TEST(WindowListText, EveryEntryAfterASemicolon) {
  EXPECT_EQ(WindowListText({"title1,1", "title2,2"}), ";title1,1;title2,2");
  EXPECT_EQ(WindowListText({}), "");
}

// Codes that are not recognised, such as "5" and "", leave the setting as it was. Here "3" gives
// high, "1" gives idle, and the show codes "1" and "2" give hidden and minimized.
TEST(ProcessStartSettings, UnknownCodesKeepThePreviousSetting) {
  ProcessStartSettings settings;
  EXPECT_EQ(settings.priority, ProcessStartSettings::Priority::kNormal);
  EXPECT_EQ(settings.show, ProcessStartSettings::Show::kNormal);
  settings.SetPriorityCode("3");
  settings.SetShowCode("1");
  settings.SetPriorityCode("5");
  settings.SetShowCode("");
  EXPECT_EQ(settings.priority, ProcessStartSettings::Priority::kHigh);
  EXPECT_EQ(settings.show, ProcessStartSettings::Show::kHidden);
  settings.SetPriorityCode("1");
  settings.SetShowCode("2");
  EXPECT_EQ(settings.priority, ProcessStartSettings::Priority::kIdle);
  EXPECT_EQ(settings.show, ProcessStartSettings::Show::kMinimized);
}

// Spaces and tabs are cut from both ends only, and an all-blank text becomes empty.
TEST(TrimBlanks, BothEnds) {
  EXPECT_EQ(TrimBlanks("  c:\\app \t"), "c:\\app");
  EXPECT_EQ(TrimBlanks("   "), "");
  EXPECT_EQ(TrimBlanks("a b"), "a b");
}

}  // namespace
}  // namespace vantrel
