/*
 * Checks FailureMessage and ErrorReportText. FailureMessage picks the message from the recorded
 * argIndex and the failure's kind. ErrorReportText wraps a message into the full report and shows
 * the frame one higher.
 */
#include "core/bridge/failure_report.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

constexpr FailureKind kOther = FailureKind::kOther;
constexpr FailureKind kMissing = FailureKind::kMissingVariable;

struct MessageCase {
  std::string_view failure;
  FailureKind kind;
  std::string_view args;
  int argIndex;
  std::string_view message;
};

// With kNoArgument, the message gets "(No arguments given.)" appended; any other argIndex,
// including 0 and 10001, gives the prefixed form. For kMissingVariable, the field at argIndex is
// named. With kNoArgument, parameter number 10000 is printed and the last field is named. The
// kind, not the failure text, picks the variable form.
constexpr MessageCase kMessageCases[] = {
    {"Boom", kOther, "a,b", kNoArgument, "Boom (No arguments given.)"},
    {"Boom", kOther, "a,b", 1, "VTP has encountered the following error: Boom"},
    {"Boom", kOther, "", 0, "VTP has encountered the following error: Boom"},
    {"'x' is not a valid integer value", kOther, "\"x\"", 1,
     "VTP has encountered the following error: 'x' is not a valid integer value"},
    {"Boom", kOther, "a", 10001, "VTP has encountered the following error: Boom"},
    {"Unspecified error", kMissing, "\"a\",missing,\"c\"", 2,
     "Variable `missing` (parameter number: 2) does not exist in the movie, or is null and is "
     "required."},
    {"Unspecified error", kMissing, "v", 1,
     "Variable `v` (parameter number: 1) does not exist in the movie, or is null and is "
     "required."},
    // A chain leaves ArgIndex at its piece: the field of that number is named.
    {"Unspecified error", kMissing, "\"a\"&gone", 2,
     "Variable `\"a\"&gone` (parameter number: 2) does not exist in the movie, or is null and is "
     "required."},
    {"Unspecified error", kMissing, "a,b", kNoArgument,
     "Variable `b` (parameter number: 10000) does not exist in the movie, or is null and is "
     "required."},
    {"unspecified error", kOther, "a", 1,
     "VTP has encountered the following error: unspecified error"},
    // A control that fails with the player's text has not named a missing variable.
    {"Unspecified error", kOther, "a", 1,
     "VTP has encountered the following error: Unspecified error"},
};

TEST(FailureMessage, FollowsArgIndexAndMissingVariables) {
  for (const MessageCase& c : kMessageCases) {
    DispatchState state;
    state.argIndex = c.argIndex;
    EXPECT_EQ(FailureMessage(c.failure, c.kind, c.args, state), c.message)
        << "failure '" << c.failure << "' ArgIndex " << c.argIndex;
    // Naming the field splits the arguments, yet FailureMessage leaves argIndex as it found it.
    EXPECT_EQ(state.argIndex, c.argIndex);
  }
}

TEST(ErrorReportText, IsTheFullReport) {
  // Frame 4 is shown as 5.
  EXPECT_EQ(ErrorReportText("Vantrel.LoadFromFile", "\"c:\\notes.txt\",text", 4,
                            "VTP has encountered the following error: Boom"),
            "Vantrel Pro Error Handler\r\rFSCommand: Vantrel.LoadFromFile\r"
            "Parameter(s): \"c:\\notes.txt\",text\rFrame Number: 5\r"
            "VTP error: VTP has encountered the following error: Boom\r\r"
            "Press IGNORE to continue, or ABORT to end program.");
}

TEST(ErrorReportText, LastFrameDoesNotOverflow) {
  // The last int frame shows as 2147483648, so adding one must not overflow int.
  const std::string text = ErrorReportText("c", "", 2147483647, "m");
  EXPECT_NE(text.find("\rFrame Number: 2147483648\r"), std::string::npos) << text;
}

}  // namespace
}  // namespace vantrel
