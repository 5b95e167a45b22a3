/*
 * Exercises Dispatch end to end. Each test builds a Fixture, which fills a CommandTable with the
 * registered dispatch commands plus a family of small test commands. It then runs a command name
 * and argument string against a MemoryHost and a DispatchState. The test checks the variables set,
 * the reports shown, the terminations and the final argIndex. The test commands split, resolve or
 * fail at chosen points, so each report's message shows how far argument splitting had got. Every
 * report shows the host's frame plus one.
 */
#include "core/bridge/dispatch.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "core/bridge/call.h"
#include "core/bridge/dispatch_commands.h"
#include "core/failure.h"
#include "memory_host.h"

namespace vantrel {
namespace {

// Test commands: copy resolves argument 1 into the variable named by argument 2.
void Copy(Call& call) {
  // Resolving argument 1 and naming argument 2 both split the argument string, so argIndex would
  // be left at 2 if Dispatch did not reset it after a normal end.
  call.SetVariable(call.NameArg(2), call.ResolveArg(1));
}
void FailEarly(Call&) {
  // Fails before any split, so argIndex is still kNoArgument and the message gets "(No arguments
  // given.)" appended.
  throw Failure("Boom");
}
void FailAfterSplit(Call& call) {
  // Splitting out field 2 records argIndex 2, which switches the report to the "VTP has
  // encountered the following error" form.
  call.FieldOf(2);
  throw Failure("Boom");
}
// A control's call that fails with the player's own text for a missing variable.
void FailAsControl(Call& call) {
  // The text matches the player's missing-variable text, but a plain Failure is not of the
  // missing-variable kind, so the report quotes the text instead of naming a variable.
  call.FieldOf(1);
  throw Failure("Unspecified error");
}
void FailStandard(Call&) {
  // A standard library exception, not a Failure, is still caught, and its text becomes the
  // message.
  throw std::out_of_range("index out of range");
}
void Strict(Call& call) {
  // StrictInt rejects text such as "12x" with a Failure, while LenientInt skips characters it
  // cannot read.
  call.SetVariable("n", std::to_string(call.StrictInt(call.ResolveArg(1))));
}
void Lenient(Call& call) {
  call.SetVariable("n", std::to_string(call.LenientInt(call.ResolveArg(1))));
}
void OwnReport(Call& call) {
  call.FieldOf(1);
  // ReportFailure shows a report but returns, so the next line still runs and sets went.
  call.ReportFailure("Handled here");
  call.SetVariable("went", "on");
}
void Whole(Call& call) {
  // Args gives the argument string exactly as passed: unsplit and untrimmed.
  call.SetVariable("whole", call.Args());
}

struct Fixture;
// Lets the static Nested command reach the fixture that runs it. The constructor sets it and the
// destructor clears it, so it points at the most recently built Fixture.
Fixture* current = nullptr;

struct Fixture {
  Fixture() {
    // The real dispatch commands, such as traperrors, showerrors and other, come from here; the
    // test family is added beside them.
    RegisterDispatchCommands(table);
    // Each entry gives the name, an argument description, the variables set, a description and the
    // function. The optional last number marks the argument that is masked as **** in reports.
    static constexpr CommandEntry kTestCommands[] = {
        {"copy", "1 value (resolved), 2 name", "2", "copies", Copy},
        {"failearly", "none", "", "fails before splitting", FailEarly},
        {"failaftersplit", "2 as written", "", "fails after splitting", FailAfterSplit},
        {"failstandard", "none", "", "fails in the standard library", FailStandard},
        {"failascontrol", "1 as written", "", "fails as a control may", FailAsControl},
        {"strict", "1 (resolved, strict)", "n", "strict", Strict},
        {"lenient", "1 (resolved, lenient)", "n", "lenient", Lenient},
        {"whole", "whole", "whole", "whole", Whole},
        {"ownreport", "1 as written", "went", "reports its own failure and goes on", OwnReport},
        {"nested", "whole", "", "runs its argument string as a command, then fails", Nested},
        {"secretfails", "2 password", "", "fails holding a password", FailAfterSplit, 2},
    };
    table.AddFamily("Test", kTestCommands);
    current = this;
  }
  ~Fixture() { current = nullptr; }

  void Run(std::string_view command, std::string_view args) {
    // Runs without a standard-projector table; the overload that takes one is used in the prefix
    // test.
    Dispatch(table, host, state, command, args);
  }

  // A command that lets the movie run another command while it waits, as blocking commands do.
  static void Nested(Call& call) {
    call.FieldOf(1);
    current->Run(call.Args(), "");
    throw Failure("Boom");
  }

  CommandTable table;
  MemoryHost host;
  // Lives as long as the fixture, so the trap flag set by one Run still holds for the next.
  DispatchState state;
};

// Builds the expected report with carriage-return separators and a blank line after the heading
// and before the prompt. The frame passed here is the one shown, already one above host.frame.
std::string Report(std::string_view command, std::string_view args, int frame,
                   std::string_view message) {
  return "Vantrel Pro Error Handler\r\rFSCommand: " + std::string(command) +
         "\rParameter(s): " + std::string(args) + "\rFrame Number: " + std::to_string(frame) +
         "\rVTP error: " + std::string(message) +
         "\r\rPress IGNORE to continue, or ABORT to end program.";
}

TEST(Dispatch, RunsTheCommandWhateverTheLetterCase) {
  for (std::string_view command : {"vantrel.copy", "VANTREL.COPY", "Vantrel.Copy"}) {
    Fixture f;
    f.host.variables = {{"v", "b"}};
    // "a" joined with v's value "b" gives "ab" in result.
    f.Run(command, "\"a\"&v,result");
    EXPECT_EQ(f.host.variables["result"], "ab") << command;
    // argIndex ends reset even though copy split two arguments.
    EXPECT_EQ(f.state.argIndex, kNoArgument) << command;
    EXPECT_TRUE(f.host.reports.empty()) << command;
  }
}

TEST(Dispatch, IgnoresUnknownNamesSilently) {
  // The prefix must match exactly apart from case. A missing prefix, an empty name, a blank before
  // the dot and a blank after the name each find nothing.
  for (std::string_view command :
       {"vantrel.nosuchcommand", "copy", "vantrel.", "", "vantrel .copy", "vantrel.copy "}) {
    Fixture f;
    // A stale argIndex is cleared even when no command runs.
    f.state.argIndex = 3;
    f.Run(command, "\"a\",result");
    EXPECT_TRUE(f.host.variables.empty()) << command;
    EXPECT_TRUE(f.host.reports.empty()) << command;
    EXPECT_EQ(f.state.argIndex, kNoArgument) << command;
  }
}

void StandardWhole(Call& call) {
  call.SetVariable("standard", call.Args());
}

// The standard projector's commands have a table of their own: "whole" without the prefix runs
// its entry there, never the "vantrel." command of the same name, and the other way round.
TEST(Dispatch, NamesWithoutThePrefixGoOnlyToTheStandardTable) {
  static constexpr CommandEntry kStandard[] = {
      {"whole", "whole", "standard", "the standard command", StandardWhole},
      {"quit", "none", "standard", "only standard", StandardWhole},
  };
  CommandTable standard;
  standard.AddFamily("Standard", kStandard);
  struct Case {
    std::string_view command;
    const char* variable;  // the variable set, or null for none
  } const cases[] = {
      {"whole", "standard"},     {"WHOLE", "standard"},
      {"quit", "standard"},      {"vantrel.whole", "whole"},
      {"vantrel.quit", nullptr}, {"copy", nullptr},
      {"vantrel.", nullptr},     {"", nullptr},
  };
  for (const Case& c : cases) {
    Fixture f;
    // With a standard table given, names without the prefix are looked up only there and names
    // with it only in the fixture's table, case-insensitively in both.
    Dispatch(f.table, &standard, f.host, f.state, c.command, "true");
    if (c.variable == nullptr) {
      EXPECT_TRUE(f.host.variables.empty()) << c.command;
    } else {
      EXPECT_EQ(f.host.variables, (std::map<std::string, std::string>{{c.variable, "true"}}))
          << c.command;
    }
  }
}

TEST(Dispatch, PassesTheWholeArgumentString) {
  Fixture f;
  // The blanks and quotes survive because the whole argument string is handed over as is.
  f.Run("vantrel.whole", "a, \"b\" ,c");
  EXPECT_EQ(f.host.variables["whole"], "a, \"b\" ,c");
}

TEST(Dispatch, ReportsFailuresWithTheirMessage) {
  struct Case {
    std::string_view command;
    std::string_view args;
    std::string_view message;
    int argIndexAfter;
  } const cases[] = {
      {"vantrel.failearly", "x,y", "Boom (No arguments given.)", kNoArgument},
      {"vantrel.FailAfterSplit", "x,y", "VTP has encountered the following error: Boom", 2},
      {"vantrel.other", "\"a\",missing,\"c\"",
       "Variable `missing` (parameter number: 2) does not exist in the movie, or is null and is "
       "required.",
       2},
      {"vantrel.strict", "\"12x\"",
       "VTP has encountered the following error: '12x' is not a valid integer value", 1},
      {"vantrel.failstandard", "", "index out of range (No arguments given.)", kNoArgument},
      {"vantrel.failascontrol", "x", "VTP has encountered the following error: Unspecified error",
       1},
  };
  for (const auto& c : cases) {
    Fixture f;
    f.host.frame = 6;
    f.Run(c.command, c.args);
    ASSERT_EQ(f.host.reports.size(), 1u) << c.command;
    // A host frame of 6 appears as Frame Number 7.
    EXPECT_EQ(f.host.reports[0], Report(c.command, c.args, 7, c.message));
    EXPECT_EQ(f.host.terminations, 0) << c.command;
    // argIndex stays where the failing command stopped: 2 after the second field, 1 for strict's
    // single resolved argument.
    EXPECT_EQ(f.state.argIndex, c.argIndexAfter) << c.command;
  }
}

TEST(Dispatch, ThePasswordArgumentIsMaskedInTheReport) {
  struct Case {
    const char* args;
    const char* shown;
  };
  const Case cases[] = {
      {"user,\"s3cret\",db", "user,****,db"},
      {"user,\"s3cret\"", "user,****"},
      {"\"s3cret\"", "****"},
      {"a,,b", "a,****,b"},
  };
  for (const Case& c : cases) {
    Fixture f;
    // secretfails fails after FieldOf(2). Field 2 is replaced by **** whatever it holds, even when
    // it is empty or the last field.
    f.Run("vantrel.secretfails", c.args);
    ASSERT_EQ(f.host.reports.size(), 1u) << c.args;
    // The default frame 0 shows as 1.
    EXPECT_EQ(f.host.reports[0], Report("vantrel.secretfails", c.shown, 1,
                                        "VTP has encountered the following error: Boom"));
  }
}

TEST(Dispatch, AbortTerminatesIgnoreGoesOn) {
  Fixture f;
  f.host.choice = ErrorChoice::kAbort;
  f.Run("vantrel.failearly", "");
  // Abort calls Terminate once; Ignore returns without terminating, yet both show a report.
  EXPECT_EQ(f.host.terminations, 1);
  f.host.choice = ErrorChoice::kIgnore;
  f.Run("vantrel.failearly", "");
  EXPECT_EQ(f.host.terminations, 1);
  EXPECT_EQ(f.host.reports.size(), 2u);
}

TEST(Dispatch, TrapErrorsAbsorbsFailuresUntilShowErrors) {
  Fixture f;
  // Sets a flag in the shared state that suppresses reports for missing variables and other
  // failures until showerrors clears it.
  f.Run("vantrel.traperrors", "");
  EXPECT_TRUE(f.state.trapErrors);
  f.Run("vantrel.other", "\"a\",missing");
  f.Run("vantrel.failearly", "");
  EXPECT_TRUE(f.host.reports.empty());
  f.Run("vantrel.showerrors", "");
  EXPECT_FALSE(f.state.trapErrors);
  f.Run("vantrel.failearly", "");
  EXPECT_EQ(f.host.reports.size(), 1u);
}

TEST(Dispatch, OtherOnlyEvaluates) {
  Fixture f;
  f.host.variables = {{"a", "1"}, {"b", "2"}, {"c", "3"}};
  const auto before = f.host.variables;
  f.Run("vantrel.other", "a,b,c");
  f.Run("vantrel.other", "");  // every field of an empty text is the empty name
  EXPECT_EQ(f.host.variables, before);
  // Only the empty call fails, since a, b and c all exist; other sets nothing either way.
  ASSERT_EQ(f.host.reports.size(), 1u);
  EXPECT_NE(f.host.reports[0].find("Variable `` (parameter number: 1)"), std::string::npos)
      << f.host.reports[0];
}

TEST(Dispatch, NumbersFollowTheHostsSeparators) {
  Fixture f;
  f.host.variables = {{"grouped", "1'234,5"}};
  f.Run("vantrel.lenient", "grouped");
  // Under the host's default separators this text gives 1234, but it gives 1 once the apostrophe
  // is the thousands separator and the point the decimal one.
  EXPECT_EQ(f.host.variables["n"], "1234");
  f.host.separators = {'\'', '.'};
  f.Run("vantrel.lenient", "grouped");
  EXPECT_EQ(f.host.variables["n"], "1");
  // Strict reading accepts a $ hex prefix, so "$FF" gives 255.
  f.Run("vantrel.strict", "\"$FF\"");
  EXPECT_EQ(f.host.variables["n"], "255");
}

TEST(Dispatch, CommandsCanReportTheirOwnFailuresAndGoOn) {
  Fixture f;
  f.Run("vantrel.ownreport", "x");
  ASSERT_EQ(f.host.reports.size(), 1u);
  EXPECT_EQ(f.host.reports[0], Report("vantrel.ownreport", "x", 1,
                                      "VTP has encountered the following error: Handled here"));
  EXPECT_EQ(f.host.variables["went"], "on");
  f.Run("vantrel.traperrors", "");
  f.Run("vantrel.ownreport", "x");
  // With traps on, ReportFailure shows nothing, so the count stays at 1.
  EXPECT_EQ(f.host.reports.size(), 1u);
}

TEST(Dispatch, NestedCommandsShareArgIndex) {
  Fixture f;
  // Nested runs its argument string, here showerrors, as a command before failing.
  f.Run("vantrel.nested", "vantrel.showerrors");
  ASSERT_EQ(f.host.reports.size(), 1u);
  // The nested command ended normally and reset ArgIndex under the outer one.
  EXPECT_EQ(f.host.reports[0],
            Report("vantrel.nested", "vantrel.showerrors", 1, "Boom (No arguments given.)"));
}

}  // namespace
}  // namespace vantrel
