#include <gtest/gtest.h>

#include "core/bridge/arguments.h"
#include "core/failure.h"
#include "memory_host.h"

namespace vantrel {
namespace {

TEST(IsLiteral, LooksForADoubleQuoteAnywhere) {
  EXPECT_TRUE(IsLiteral("\"a\""));
  EXPECT_TRUE(IsLiteral("a\"b"));
  EXPECT_TRUE(IsLiteral("\""));
  EXPECT_FALSE(IsLiteral("abc"));
  EXPECT_FALSE(IsLiteral(""));
  EXPECT_FALSE(IsLiteral("'a'"));
}

TEST(IsQuoted, WantsADoubleQuoteAtBothEnds) {
  EXPECT_TRUE(IsQuoted("\"a\""));
  EXPECT_TRUE(IsQuoted("\"\""));
  EXPECT_TRUE(IsQuoted("\""));  // a lone double quote is both first and last
  EXPECT_FALSE(IsQuoted(""));
  EXPECT_FALSE(IsQuoted("\"a"));
  EXPECT_FALSE(IsQuoted("a\""));
  EXPECT_FALSE(IsQuoted(" \"a\""));
}

TEST(StripQuotes, DropsFirstAndLastWhateverTheyAre) {
  EXPECT_EQ(StripQuotes("\"abc\""), "abc");
  EXPECT_EQ(StripQuotes("xaby"), "ab");
  EXPECT_EQ(StripQuotes("\"\""), "");
  EXPECT_EQ(StripQuotes("\""), "");
  EXPECT_EQ(StripQuotes(""), "");
}

struct LiteralCase {
  std::string_view field;
  std::string_view value;
  int argIndexAfter;  // kNoArgument: LiteralValue does not split
};

constexpr LiteralCase kLiteralCases[] = {
    {"\"abc\"", "abc", kNoArgument},
    {"\"a\"&v&\"c\"", "abc", 3},
    {"\"x@amp@y\"", "x&y", kNoArgument},
    {"\"x@AMP@y@Amp@z\"", "x&y&z", kNoArgument},
    {"\"@amp@amp@\"", "&amp@", kNoArgument},  // left to right, no rescan of the result
    {"\"a\"& v ", "ab", 2},                   // blanks around a name are trimmed
    {"\"a\"&  v\t", "ab", 2},
    {"\"a\"&\"\"", "a", 2},
    {"\"@amp\"&\"@\"", "&", 2},  // escapes are replaced after joining
    {"\"\"", "", kNoArgument},
    {"\"", "", kNoArgument},
    {"a\"b", "\"", kNoArgument},  // the first and last characters go, whatever they are
    {"x\"abc\"y", "\"abc\"", kNoArgument},
    {"\"a\"&amp", "a&", 2},  // variable values go through the escape replacement too
    {"\"q\"&\"r\"&\"s\"&\"t\"", "qrst", 4},
};

TEST(LiteralValue, EvaluatesQuotedTextsAndVariableChains) {
  for (const LiteralCase& c : kLiteralCases) {
    MemoryHost host;
    host.variables = {{"v", "b"}, {"amp", "@amp@"}};
    DispatchState state;
    EXPECT_EQ(LiteralValue(c.field, state, host), c.value) << "field " << c.field;
    EXPECT_EQ(state.argIndex, c.argIndexAfter) << "field " << c.field;
  }
}

TEST(LiteralValue, MissingVariableFailsWithArgIndexAtItsPiece) {
  MemoryHost host;
  host.variables = {{"v", "b"}};
  DispatchState state;
  try {
    LiteralValue("\"a\"&missing&v", state, host);
    FAIL() << "a missing variable must fail";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.message(), "Unspecified error");
  }
  EXPECT_EQ(state.argIndex, 2);
}

TEST(LiteralValue, QuotedPieceWithOuterBlanksIsAName) {
  MemoryHost host;
  host.variables = {{"\"b\"", "named"}};
  DispatchState state;
  EXPECT_EQ(LiteralValue("\"a\"& \"b\" ", state, host), "anamed");
}

struct ArgCase {
  std::string_view args;
  int k;
  std::string_view resolved;
  std::string_view name;
};

constexpr ArgCase kArgCases[] = {
    {"\"abc\",v", 1, "abc", "abc"},
    {"\"abc\",v", 2, "b", "v"},
    {"\"a\"&v&\"c\"", 1, "abc", "abc"},
    {"\"x@amp@y\"", 1, "x&y", "x&y"},
    {"v", 4, "b", "v"},         // beyond the fields: the last one again
    {" v", 1, "spaced", " v"},  // an unquoted field is the name exactly as written
};

TEST(ResolveArg, LiteralsAreEvaluatedOtherFieldsNameVariables) {
  for (const ArgCase& c : kArgCases) {
    MemoryHost host;
    host.variables = {{"v", "b"}, {" v", "spaced"}};
    DispatchState state;
    EXPECT_EQ(ResolveArg(c.args, c.k, state, host), c.resolved) << c.args << " #" << c.k;
    EXPECT_EQ(NameArg(c.args, c.k, state, host), c.name) << c.args << " #" << c.k;
  }
}

TEST(ResolveArg, MissingVariableFails) {
  MemoryHost host;
  DispatchState state;
  EXPECT_THROW(ResolveArg("\"a\",nothing", 2, state, host), Failure);
  EXPECT_EQ(state.argIndex, 2);
  EXPECT_EQ(NameArg("\"a\",nothing", 2, state, host), "nothing");  // name mode never looks up
}

}  // namespace
}  // namespace vantrel
