#include "core/net/numeric_reply.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vantrel {
namespace {

// Feeds the lines and gives every finished reply as "code|text".
std::vector<std::string> Replies(const std::vector<std::string>& lines) {
  NumericReplyReader reader;
  std::vector<std::string> replies;
  for (const std::string& line : lines) {
    if (auto reply = reader.Feed(line)) {
      replies.push_back(std::to_string(reply->code) + "|" + reply->text);
    }
  }
  return replies;
}

struct ReplyCase {
  std::vector<std::string> lines;
  std::vector<std::string> expected;
};

class NumericReplies : public testing::TestWithParam<ReplyCase> {};

TEST_P(NumericReplies, GatherLinesIntoReplies) {
  EXPECT_EQ(Replies(GetParam().lines), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NumericReplies,
    testing::Values(
        ReplyCase{{"220 ready"}, {"220|220 ready"}}, ReplyCase{{"200"}, {"200|200"}},
        ReplyCase{{"230-Welcome", "  more", "230 done"}, {"230|230-Welcome\r\n  more\r\n230 done"}},
        // A line with the code and a hyphen inside a reply does not end it.
        ReplyCase{{"211-Features", "211-x", " MDTM", "211 End"},
                  {"211|211-Features\r\n211-x\r\n MDTM\r\n211 End"}},
        // Another code inside a reply is text.
        ReplyCase{{"250-a", "200 b", "250 c"}, {"250|250-a\r\n200 b\r\n250 c"}},
        ReplyCase{{"hello"}, {"0|hello"}}, ReplyCase{{"12 x"}, {"0|12 x"}},
        ReplyCase{{"099 x"}, {"0|099 x"}}, ReplyCase{{"2000 x"}, {"0|2000 x"}},
        ReplyCase{{"250-a", "250 b", "221 bye"}, {"250|250-a\r\n250 b", "221|221 bye"}}));

TEST(NumericReply, LastLineTextDropsTheCode) {
  EXPECT_EQ((NumericReply{230, "230-a\r\n230 Login ok."}.LastLineText()), "Login ok.");
  EXPECT_EQ((NumericReply{200, "200"}.LastLineText()), "");
}

}  // namespace
}  // namespace vantrel
