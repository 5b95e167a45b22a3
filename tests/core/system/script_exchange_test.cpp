/*
 * Checks the text form used to pass a script call and its reply: encoding then decoding must give
 * back every field byte for byte. Damaged, cut or padded texts must decode to an empty result.
 */
#include "core/system/script_exchange.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

TEST(ScriptExchange, RequestRoundTripKeepsEveryByte) {
  ScriptRequest request;
  request.language = "VBScript";
  // The explicit length of 44 keeps the bytes after the embedded NUL, which a plain C string would
  // drop.
  request.code = std::string("Function f(a)\r\n f = a & \":\"\r\nEnd Function\0tail", 44);
  request.function = "f";
  // An empty argument, one holding a colon, and one holding NUL and 0xFF test that arguments are
  // bounded by length, not by separators.
  request.args = {"", "12:3", std::string("\0\xff", 2), "five"};
  // This value needs more than 32 bits, so the window field must carry it whole.
  request.ownerWindow = 0x1234567890ULL;
  const auto decoded = DecodeScriptRequest(EncodeScriptRequest(request));
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->language, request.language);
  EXPECT_EQ(decoded->code, request.code);
  EXPECT_EQ(decoded->function, request.function);
  EXPECT_EQ(decoded->args, request.args);
  EXPECT_EQ(decoded->ownerWindow, request.ownerWindow);
}

TEST(ScriptExchange, DamagedRequestsAreRefused) {
  ScriptRequest request{"JScript", "function main(){}", "main", {"1", "2", "3"}, 7};
  const std::string whole = EncodeScriptRequest(request);
  // Every proper prefix, from the empty text up, must be refused.
  for (std::size_t cut = 0; cut < whole.size(); ++cut) {
    EXPECT_FALSE(DecodeScriptRequest(std::string_view(whole).substr(0, cut))) << cut;
  }
  // One extra byte after a whole request is refused as well.
  EXPECT_FALSE(DecodeScriptRequest(whole + "x"));
  EXPECT_FALSE(DecodeScriptRequest("7:JScript0:4:main1:01:-"));
  EXPECT_FALSE(DecodeScriptRequest("7:JScript0:4:main1:02:99"));
  // A length too large for any count must be refused, not wrapped.
  EXPECT_FALSE(DecodeScriptRequest("99999999999999999999:x"));
}

TEST(ScriptExchange, Replies) {
  const auto ok = DecodeScriptReply(EncodeScriptReply({true, "123"}));
  ASSERT_TRUE(ok);
  EXPECT_TRUE(ok->succeeded);
  EXPECT_EQ(ok->text, "123");
  const auto failed = DecodeScriptReply(EncodeScriptReply({false, "Expected ';' (line 2)"}));
  ASSERT_TRUE(failed);
  EXPECT_FALSE(failed->succeeded);
  EXPECT_EQ(failed->text, "Expected ';' (line 2)");
  // The refused replies are an empty text, a length of 3 with only two bytes after it, and an
  // unknown leading letter.
  EXPECT_FALSE(DecodeScriptReply(""));
  EXPECT_FALSE(DecodeScriptReply("R3:12"));
  EXPECT_FALSE(DecodeScriptReply("X1:a"));
}

}  // namespace
}  // namespace vantrel
