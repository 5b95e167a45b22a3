/*
 * Tests the parser for FTP LIST output. ParseListLine turns one line, either in Unix ls style or
 * in the date-first style with <DIR> or a size, into an FtpListEntry, and gives nothing for lines
 * that are not entries. ParseListing applies it to a whole CRLF-separated listing and keeps only
 * the entries.
 */
#include "core/net/ftp_listing.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

// Pairs one raw listing line with the entry it must yield.
struct ListCase {
  const char* line;
  FtpListEntry expected;
};

class FtpListLines : public testing::TestWithParam<ListCase> {};

TEST_P(FtpListLines, GiveTheFields) {
  auto entry = ParseListLine(GetParam().line);
  ASSERT_TRUE(entry) << GetParam().line;
  const FtpListEntry& want = GetParam().expected;
  EXPECT_EQ(entry->name, want.name);
  EXPECT_EQ(entry->dateTime, want.dateTime);
  EXPECT_EQ(entry->size, want.size);
  EXPECT_EQ(entry->attributes, want.attributes);
  EXPECT_EQ(entry->owner, want.owner);
  EXPECT_EQ(entry->group, want.group);
  EXPECT_EQ(entry->directory, want.directory);
}

INSTANTIATE_TEST_SUITE_P(
    Styles, FtpListLines,
    testing::Values(ListCase{"-rw-r--r--   1 ann      staff        1234 Jan  5 12:00 a.txt",
                             {"a.txt", "Jan 5 12:00", "1234", "-rw-r--r--", "ann", "staff", false}},
                    ListCase{
                        "drwxr-xr-x 2 root root 4096 Dec 31  2023 my folder\r",
                        {"my folder", "Dec 31 2023", "4096", "drwxr-xr-x", "root", "root", true}},
                    // Names keep inner and leading blanks after the single separator.
                    ListCase{"-rw-r--r-- 1 a b 1 Feb 1 10:00  two  spaces",
                             {"two  spaces", "Feb 1 10:00", "1", "-rw-r--r--", "a", "b", false}},
                    // Without a group column.
                    ListCase{"-rw-r--r-- 1 ftp 77 Mar 3 2020 b.bin",
                             {"b.bin", "Mar 3 2020", "77", "-rw-r--r--", "ftp", "", false}},
                    ListCase{"lrwxrwxrwx 1 a b 7 Apr 9 09:09 link -> target",
                             {"link", "Apr 9 09:09", "7", "lrwxrwxrwx", "a", "b", false}},
                    ListCase{"01-15-24  10:30AM       <DIR>          Folder One",
                             {"Folder One", "01-15-24 10:30AM", "", "<DIR>", "", "", true}},
                    ListCase{"12-01-2023  22:05                 5000 c.txt",
                             {"c.txt", "12-01-2023 22:05", "5000", "", "", "", false}}));

// Summary lines, . and .., lines missing the time or the name, a non-numeric size, a time suffix
// other than AM or PM, and plain text all give no entry.
TEST(FtpListLines, SkipWhatIsNoEntry) {
  for (const char* line : {"total 12", "", "drwxr-xr-x 2 a b 4096 Jan 1 12:00 .",
                           "drwxr-xr-x 2 a b 4096 Jan 1 12:00 ..", "-rw-r--r-- 1 a b 12 Jan 1",
                           "-rw-r--r-- 1 a b xx Jan 1 12:00 n", "01-15-24 10:30AM <DIR>",
                           "01-15-24 10:30XM 12 n", "random text here and more words"}) {
    EXPECT_FALSE(ParseListLine(line)) << line;
  }
}

TEST(FtpListing, KeepsTheServersOrder) {
  // The 'total' line is skipped; the last line has no CRLF yet still counts as an entry.
  auto entries = ParseListing(
      "total 3\r\n-rw-r--r-- 1 a b 1 Jan 1 12:00 c.txt\r\n"
      "drwxr-xr-x 2 a b 4096 Jan 1 12:00 sub\r\n-rw-r--r-- 1 a b 2 Jan 1 12:00 a.txt");
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].name, "c.txt");
  EXPECT_TRUE(entries[1].directory);
  EXPECT_EQ(entries[2].name, "a.txt");
}

}  // namespace
}  // namespace vantrel
