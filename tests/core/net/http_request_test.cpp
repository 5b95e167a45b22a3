/*
 * Tests HttpRequestParser, which takes request bytes through Feed in any number of pieces and ends
 * in kIncomplete, kComplete or kRefused. A refusal comes with a status code and a reason. The
 * limit cases show the three HttpRequestLimits values as request-line length, size of the whole
 * head and body size. Once the parser is complete, request() gives the method, target, headers and
 * body, and RequestParameters with UrlDecode cuts the query and any form body into decoded pieces.
 */
#include "core/net/http_request.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vantrel {
namespace {

using State = HttpRequestParser::State;
using Params = std::vector<std::string>;

// Feeds all the bytes at once and returns the parser by value, so the parser must be movable; its
// state shows where the bytes left it.
HttpRequestParser ParseWhole(const std::string& bytes, HttpRequestLimits limits = {}) {
  HttpRequestParser parser(limits);
  parser.Feed(bytes);
  return parser;
}

struct AcceptedCase {
  const char* name;
  std::string bytes;
  std::string method, target, body;
};

TEST(HttpRequestParser, AcceptsWellFormedRequests) {
  // Bare LF line ends and blank lines before the request line are accepted. Bytes past
  // Content-Length are left out of the body, and a repeated Content-Length is accepted when both
  // values agree.
  const AcceptedCase cases[] = {
      {"get", "GET /?get&score HTTP/1.0\r\n\r\n", "GET", "/?get&score", ""},
      {"http11 host", "GET /x HTTP/1.1\r\nHost: a\r\n\r\n", "GET", "/x", ""},
      {"head", "HEAD / HTTP/1.1\r\n\r\n", "HEAD", "/", ""},
      {"post body", "POST / HTTP/1.1\r\nContent-Length: 5\r\n\r\nhello", "POST", "/", "hello"},
      {"bare LF", "GET / HTTP/1.0\nA: b\n\n", "GET", "/", ""},
      {"leading blank line", "\r\nGET / HTTP/1.0\r\n\r\n", "GET", "/", ""},
      {"bytes after body ignored", "POST / HTTP/1.0\r\nContent-Length: 2\r\n\r\nabcd", "POST", "/",
       "ab"},
      {"zero length", "POST / HTTP/1.0\r\nContent-Length: 0\r\n\r\n", "POST", "/", ""},
      {"same length twice", "POST / HTTP/1.0\r\nContent-Length: 1\r\nContent-Length: 1\r\n\r\nz",
       "POST", "/", "z"},
  };
  for (const auto& c : cases) {
    HttpRequestParser parser = ParseWhole(c.bytes);
    ASSERT_EQ(parser.state(), State::kComplete) << c.name << ": " << parser.refusalReason();
    EXPECT_EQ(parser.request().method, c.method) << c.name;
    EXPECT_EQ(parser.request().target, c.target) << c.name;
    EXPECT_EQ(parser.request().body, c.body) << c.name;
  }
}

TEST(HttpRequestParser, WaitsForMissingBytes) {
  // A request stays incomplete until the blank line that ends the head and then all the
  // Content-Length bytes have arrived; two of three body bytes are not enough.
  const char* cases[] = {
      "",
      "GET / HTTP/1.0",
      "GET / HTTP/1.0\r\n",
      "GET / HTTP/1.0\r\nHost: a\r\n",
      "POST / HTTP/1.0\r\nContent-Length: 3\r\n\r\nab",
  };
  for (const char* bytes : cases) {
    EXPECT_EQ(ParseWhole(bytes).state(), State::kIncomplete) << bytes;
  }
}

struct RefusedCase {
  const char* name;
  std::string bytes;
  int status;
};

TEST(HttpRequestParser, RefusesWhatItDoesNotServe) {
  HttpRequestLimits small{32, 128, 16};
  // Malformed syntax gives 400, HTTP/2.0 gives 505, and PUT, a lower-case method or a chunked body
  // gives 501.
  const RefusedCase cases[] = {
      {"no version", "GET /\r\n\r\n", 400},
      {"two blanks", "GET  / HTTP/1.0\r\n\r\n", 400},
      {"bad version", "GET / HTTX/1.0\r\n\r\n", 400},
      {"http2", "GET / HTTP/2.0\r\n\r\n", 505},
      {"put", "PUT / HTTP/1.0\r\n\r\n", 501},
      {"lower-case method", "get / HTTP/1.0\r\n\r\n", 501},
      {"chunked", "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n", 501},
      {"header without colon", "GET / HTTP/1.0\r\nbroken\r\n\r\n", 400},
      {"folded header", "GET / HTTP/1.0\r\nA: b\r\n c\r\n\r\n", 400},
      {"bad length", "POST / HTTP/1.0\r\nContent-Length: 1x\r\n\r\n", 400},
      {"negative length", "POST / HTTP/1.0\r\nContent-Length: -1\r\n\r\n", 400},
      {"conflicting lengths", "POST / HTTP/1.0\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\n",
       400},
      {"huge length", "POST / HTTP/1.0\r\nContent-Length: 99999999999999999999999\r\n\r\n", 400},
  };
  for (const auto& c : cases) {
    HttpRequestParser parser = ParseWhole(c.bytes, small);
    ASSERT_EQ(parser.state(), State::kRefused) << c.name;
    EXPECT_EQ(parser.refusalStatus(), c.status) << c.name;
    EXPECT_FALSE(parser.refusalReason().empty()) << c.name;
  }
}

// Each limit is checked as bytes arrive. A request line over 32 bytes or a head over 128 is
// refused before it ends, a Content-Length of 17 is refused before any body byte because the body
// limit is 16, and endless blank lines count against the head.
TEST(HttpRequestParser, RefusesOversizedRequestsWithoutWaitingForTheirEnd) {
  HttpRequestLimits small{32, 128, 16};
  const RefusedCase cases[] = {
      {"long request line, unfinished", "GET /" + std::string(40, 'a'), 400},
      {"long request line", "GET /" + std::string(40, 'a') + " HTTP/1.0\r\n\r\n", 400},
      {"header block, unfinished", "GET / HTTP/1.0\r\nA: " + std::string(200, 'b'), 400},
      {"many headers",
       "GET / HTTP/1.0\r\n" +
           [] {
             std::string lines;
             // Twenty 6-byte header lines plus the 16-byte request line and its CRLF make 136
             // bytes, past the 128-byte head limit.
             for (int i = 0; i < 20; ++i) lines += "A: b\r\n";
             return lines;
           }(),
       400},
      {"blank lines forever", std::string(200, '\n'), 400},
      {"body", "POST / HTTP/1.0\r\nContent-Length: 17\r\n\r\n", 400},
  };
  for (const auto& c : cases) {
    HttpRequestParser parser = ParseWhole(c.bytes, small);
    ASSERT_EQ(parser.state(), State::kRefused) << c.name;
    EXPECT_EQ(parser.refusalStatus(), c.status) << c.name;
  }
}

TEST(HttpRequestParser, AcceptsRequestsExactlyAtTheLimits) {
  HttpRequestLimits limits{18, 64, 4};
  std::string line = "GET /" + std::string(4, 'a') + " HTTP/1.0";  // 18 bytes
  ASSERT_EQ(line.size(), 18u);
  EXPECT_EQ(ParseWhole(line + "\r\n\r\n", limits).state(), State::kComplete);
  std::string post = "POST / HTTP/1.0\r\nContent-Length: 4\r\n\r\n";
  // A body of exactly the 4-byte limit passes.
  EXPECT_EQ(ParseWhole(post + "abcd", limits).state(), State::kComplete);
  // The head counts every byte up to and including the blank line: the 16 bytes of request line
  // and CRLF, "A: ", 41 x's and the closing CRLF CRLF make exactly 64, which passes, while one
  // more x is refused.
  std::string block = "GET / HTTP/1.0\r\nA: " + std::string(64 - 16 - 5 - 2, 'x') + "\r\n\r\n";
  ASSERT_EQ(block.size(), 64u);
  EXPECT_EQ(ParseWhole(block, limits).state(), State::kComplete);
  EXPECT_EQ(
      ParseWhole("GET / HTTP/1.0\r\nA: " + std::string(64 - 16 - 5 - 1, 'x') + "\r\n\r\n", limits)
          .state(),
      State::kRefused);
}

TEST(HttpRequestParser, GivesTheSameResultWhateverTheChunking) {
  const std::string bytes =
      "POST /p?x HTTP/1.1\r\nContent-Type: application/x-www-form-urlencoded\r\n"
      "Content-Length: 7\r\n\r\nget&abc";
  // Pieces of 1 to 64 bytes split the request line, the headers and the body at different points,
  // and every split must give the same request.
  for (std::size_t step : {1u, 2u, 3u, 7u, 64u}) {
    HttpRequestParser parser;
    for (std::size_t at = 0; at < bytes.size(); at += step) parser.Feed(bytes.substr(at, step));
    ASSERT_EQ(parser.state(), State::kComplete) << step;
    EXPECT_EQ(parser.request().target, "/p?x") << step;
    EXPECT_EQ(parser.request().body, "get&abc") << step;
    // The form body's pieces come first, then the query's.
    EXPECT_EQ(RequestParameters(parser.request()), (Params{"get", "abc", "x"})) << step;
  }
}

TEST(HttpRequest, FindsHeadersWithoutLetterCase) {
  // Lookup ignores letter case and trims the blanks around the value; when a header appears twice,
  // the first value is returned.
  HttpRequestParser parser = ParseWhole("GET / HTTP/1.0\r\nX-One:  a b \r\nx-one: c\r\n\r\n");
  ASSERT_EQ(parser.state(), State::kComplete);
  ASSERT_NE(parser.request().Header("X-ONE"), nullptr);
  EXPECT_EQ(*parser.request().Header("X-ONE"), "a b");
  EXPECT_EQ(parser.request().Header("Missing"), nullptr);
}

TEST(UrlDecode, DecodesPlusAndPercentEscapes) {
  // A plus becomes a blank and %XX becomes any byte, with hex digits in either case. A % without
  // two hex digits after it stays as it is, so "%%41" gives "%" followed by "A".
  const std::pair<std::string, std::string> cases[] = {
      {"a+b", "a b"},
      {"a%20b", "a b"},
      {"a%26b", "a&b"},
      {"%41%6a", "Aj"},
      {"%", "%"},
      {"%4", "%4"},
      {"%zz", "%zz"},
      {"100%", "100%"},
      {"%2B", "+"},
      {"%e9", "\xE9"},
      {"%00x", std::string("\0x", 2)},
      {"", ""},
      {"%%41", "%A"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(UrlDecode(in), out) << in;
}

struct ParamsCase {
  std::string bytes;
  Params params;
};

TEST(RequestParameters, CutsQueryAndFormBodyIntoPieces) {
  const std::string form = "Content-Type: application/x-www-form-urlencoded\r\n";
  // The query is the text after the first ?, split at every & with empty pieces kept, but an empty
  // query gives no pieces. A body is split only when the Content-Type media type is
  // application/x-www-form-urlencoded, in any letter case and with parameters allowed after ;. An
  // empty body adds nothing.
  const ParamsCase cases[] = {
      {"GET /anything?get&score HTTP/1.0\r\n\r\n", {"get", "score"}},
      {"GET /?get&score=1 HTTP/1.0\r\n\r\n", {"get", "score=1"}},
      {"GET / HTTP/1.0\r\n\r\n", {}},
      {"GET /? HTTP/1.0\r\n\r\n", {}},
      {"GET /?a&&b HTTP/1.0\r\n\r\n", {"a", "", "b"}},
      {"GET /?a& HTTP/1.0\r\n\r\n", {"a", ""}},
      {"GET /?&a HTTP/1.0\r\n\r\n", {"", "a"}},
      {"GET /?set&x&a+b%20c HTTP/1.0\r\n\r\n", {"set", "x", "a b c"}},
      {"GET /?gotolabel_ret&ask&a%26b HTTP/1.0\r\n\r\n", {"gotolabel_ret", "ask", "a&b"}},
      {"GET /p?a?b HTTP/1.0\r\n\r\n", {"a?b"}},
      {"POST /?q HTTP/1.0\r\n" + form + "Content-Length: 9\r\n\r\nset&v&1+2",
       {"set", "v", "1 2", "q"}},
      {"POST / HTTP/1.0\r\nContent-Type: Application/X-WWW-Form-Urlencoded; charset=x\r\n"
       "Content-Length: 3\r\n\r\na&b",
       {"a", "b"}},
      {"POST /?q HTTP/1.0\r\nContent-Type: text/plain\r\nContent-Length: 3\r\n\r\na&b", {"q"}},
      {"POST /?q HTTP/1.0\r\n" + form + "Content-Length: 0\r\n\r\n", {"q"}},
  };
  for (const auto& c : cases) {
    HttpRequestParser parser = ParseWhole(c.bytes);
    ASSERT_EQ(parser.state(), State::kComplete) << c.bytes;
    EXPECT_EQ(RequestParameters(parser.request()), c.params) << c.bytes;
  }
}

}  // namespace
}  // namespace vantrel
