/*
 * Tests the helpers that read and write FTP control-channel text: passive and extended passive
 * replies, the PORT argument, quoted directory replies, SIZE and modification-time replies,
 * password masking for logs, and ftp URLs. Each parser returns an empty optional for text it
 * cannot use.
 */
#include "core/net/ftp_protocol.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

TEST(FtpPassiveReply, GivesHostAndPort) {
  // The last two numbers form the port, high byte first: 19 * 256 + 137 = 5001.
  auto endpoint = ParsePasvReply("227 Entering Passive Mode (127,0,0,1,19,137).");
  ASSERT_TRUE(endpoint);
  EXPECT_EQ(endpoint->host, "127.0.0.1");
  EXPECT_EQ(endpoint->port, 19 * 256 + 137);
  // Without parentheses, as some servers write it.
  endpoint = ParsePasvReply("227 =10,1,2,3,0,21");
  ASSERT_TRUE(endpoint);
  EXPECT_EQ(endpoint->host, "10.1.2.3");
  EXPECT_EQ(endpoint->port, 21);
}

TEST(FtpPassiveReply, RefusesMalformedNumbers) {
  // Refused: five numbers, a part above 255, port 0, no numbers at all, and a port byte of 1234.
  for (const char* text : {"227 (127,0,0,1,19)", "227 (256,0,0,1,1,1)", "227 (1,2,3,4,0,0)",
                           "227 Entering Passive Mode", "227 (1,2,3,4,5,1234)", ""}) {
    EXPECT_FALSE(ParsePasvReply(text)) << text;
  }
}

TEST(FtpExtendedPassiveReply, GivesThePort) {
  auto endpoint = ParseEpsvReply("229 Entering Extended Passive Mode (|||6446|)");
  ASSERT_TRUE(endpoint);
  EXPECT_EQ(endpoint->port, 6446);
  EXPECT_EQ(endpoint->host, "");
  // The delimiter is whatever character follows the parenthesis, so ! works the same as |.
  EXPECT_EQ(ParseEpsvReply("229 (!!!21!)")->port, 21);
  for (const char* text :
       {"229 (|||0|)", "229 (|||70000|)", "229 (||6446|)", "229 (|||6446", "229 (|||)", "229 ("}) {
    EXPECT_FALSE(ParseEpsvReply(text)) << text;
  }
}

TEST(FtpPortArgument, SplitsThePortIntoTwoBytes) {
  // 5001 splits into 19 and 137, the same pair the passive reply test reads back.
  EXPECT_EQ(PortArgument({127, 0, 0, 1}, 5001), "127,0,0,1,19,137");
}

TEST(FtpDirectoryReply, UndoublesQuotes) {
  EXPECT_EQ(ParseDirectoryReply("257 \"/home/a\" is current"), "/home/a");
  // Inside the quotes a doubled quote stands for one quote; text with no quotes or no closing
  // quote is refused.
  EXPECT_EQ(ParseDirectoryReply("257 \"/say \"\"hi\"\"\" created"), "/say \"hi\"");
  EXPECT_FALSE(ParseDirectoryReply("257 /home"));
  EXPECT_FALSE(ParseDirectoryReply("257 \"/home"));
}

TEST(FtpSizeReply, TakesOnlyAPlainNumber) {
  // Blanks around the number are allowed; letters, an empty reply and a minus sign are not.
  EXPECT_EQ(ParseSizeReply("1234"), 1234);
  EXPECT_EQ(ParseSizeReply(" 1234 "), 1234);
  EXPECT_FALSE(ParseSizeReply("12a"));
  EXPECT_FALSE(ParseSizeReply(""));
  EXPECT_FALSE(ParseSizeReply("-1"));
}

TEST(FtpModifiedTimeReply, ReadsTheFieldsOfTheTime) {
  auto time = ParseModifiedTimeReply("20261213154502");
  ASSERT_TRUE(time);
  EXPECT_EQ(time->year, 2026);
  EXPECT_EQ(time->month, 12);
  EXPECT_EQ(time->day, 13);
  EXPECT_EQ(time->hour, 15);
  EXPECT_EQ(time->minute, 45);
  EXPECT_EQ(time->second, 2);
  // A fraction after a dot is accepted and ignored, and surrounding blanks are trimmed.
  EXPECT_EQ(ParseModifiedTimeReply(" 19991231235959.123 ")->second, 59);
  // Refused: too few or too many digits, month 13, day 32, hour 24, a letter, a dot with no digits
  // after it, year 1600, and a date written with separators.
  for (const char* text : {"", "2026121315450", "202612131545021", "20261313154502",
                           "20261232154502", "20261213244502", "2026121315450x", "20261213154502.",
                           "16001213154502", "2026-12-13 15:45"}) {
    EXPECT_FALSE(ParseModifiedTimeReply(text)) << text;
  }
}

TEST(FtpLog, HidesThePassword) {
  // The verb is matched in any letter case, written back in upper case, and its argument is
  // replaced by asterisks.
  EXPECT_EQ(LoggedCommand("PASS secret"), "PASS ****");
  EXPECT_EQ(LoggedCommand("pass secret"), "PASS ****");
  EXPECT_EQ(LoggedCommand("USER ann"), "USER ann");
  EXPECT_EQ(LoggedCommand("PASV"), "PASV");
}

TEST(FtpUrlParts, HostPortAndPath) {
  // The scheme is optional and case-insensitive, the port defaults to 21, and the path loses its
  // leading slash.
  auto url = ParseFtpUrl("FTP://example.org/dir/file.zip");
  ASSERT_TRUE(url);
  EXPECT_EQ(url->host, "example.org");
  EXPECT_EQ(url->port, 21);
  EXPECT_EQ(url->path, "dir/file.zip");
  url = ParseFtpUrl("127.0.0.1:2121/a b.txt");
  ASSERT_TRUE(url);
  EXPECT_EQ(url->port, 2121);
  EXPECT_EQ(url->path, "a b.txt");
  // Refused: no path, an empty host, and a port that is 0, above 65535 or not a number.
  for (const char* text : {"ftp://host", "ftp:///file", "host:0/x", "host:99999/x", "host:1a/x"}) {
    EXPECT_FALSE(ParseFtpUrl(text)) << text;
  }
}

}  // namespace
}  // namespace vantrel
