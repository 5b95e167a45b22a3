/*
 * Tests CommandBridge end to end. FSCommand strings are dispatched through a table that holds the
 * shipped commands and three test commands. The player's labels are always missing.
 * MessageBoxWatcher reads and answers the error reports. The tests cover result writing, the wide
 * argument string, missing-variable and player-failure reports, trapping, unknown commands, Abort
 * ending the process, and the uniqueness of registered names.
 */
#include "bridge/command_bridge.h"

#include <gtest/gtest.h>

#include <map>

#include "shell/command_registry.h"
#include "bridge/error_report.h"
#include "core/bridge/call.h"
#include "message_box_watcher.h"
#include "platform/text.h"
#include "support/stand_in_player.h"

namespace vantrel {
namespace {

// A player whose labels do not exist, as the control reports a missing label.
class LabelLessPlayer : public StandInPlayer {
 public:
  void TGotoLabel(const std::wstring&, const std::wstring&) override {
    throw PlayerError{"Label not found"};
  }
};

void Copy(Call& call) {
  // Resolves argument 1 as an expression and stores it under the name given as argument 2.
  call.SetVariable(call.NameArg(2), call.ResolveArg(1));
}
void GotoLabel(Call& call) {
  HostOf(call).Player().TGotoLabel(L"/", ToWide(call.ResolveArg(1)));
}

void EchoWide(Call& call) {
  // WideArgs is only available while a command runs; the test below checks that it is null
  // afterwards.
  const std::u16string* wide = call.Host().WideArgs();
  ASSERT_NE(wide, nullptr);
  ASSERT_TRUE(call.Host().SetWideVariable("echo", *wide));
}

constexpr CommandEntry kTestCommands[] = {
    {"echowide", "whole", "echo: the argument string", "echoes the wide text", EchoWide},
    {"copy", "1 value (resolved), 2 name", "2: the value", "copies a value", Copy},
    {"gotolabel", "1 label (resolved)", "", "plays a label", GotoLabel},
};

struct Fixture {
  Fixture() {
    // Both families are reached with the same "vantrel." prefix, for example "vantrel.other" and
    // "vantrel.copy".
    table.AddFamily("Bridge", AllCommands().Entries());
    table.AddFamily("Test", kTestCommands);
  }
  CommandTable table;
  LabelLessPlayer player;
  CommandBridge bridge{player, nullptr, table};
};

TEST(CommandBridge, WritesResultsAsWideTexts) {
  Fixture f;
  f.player.variables[L"v"] = L"b";
  // "Vantrel.Copy" in mixed case still reaches copy. The expression joins "a", variable v ("b")
  // and "é" into "abé", with é coming back through the ANSI code page.
  f.bridge.ShockwaveFlash1FSCommand(L"Vantrel.Copy", L"\"a\"&v&\"\u00e9\",result");
  EXPECT_EQ(f.player.variables[L"result"], L"ab" + ToWide(ToAnsi(L"\u00e9")));
  // The bridge resets its argument index once the call ends.
  EXPECT_EQ(f.bridge.State().argIndex, kNoArgument);
}

TEST(CommandBridge, KeepsTheWideArgumentStringForTheCall) {
  Fixture f;
  const std::wstring text = L"\u4e2d\u6587,\u00e9";
  f.bridge.ShockwaveFlash1FSCommand(L"vantrel.echowide", text);
  EXPECT_EQ(f.player.variables[L"echo"], text);
  EXPECT_EQ(f.bridge.Host().WideArgs(), nullptr);
}

TEST(CommandBridge, ReportsAMissingVariableAndGoesOnAfterIgnore) {
  Fixture f;
  // The report shows frame 12, one more than the player's frame 11.
  f.player.frame = 11;
  // The watcher starts before the call, because the call blocks until a button on its box is
  // pressed.
  MessageBoxWatcher watcher("Ignore", 10000);
  f.bridge.ShockwaveFlash1FSCommand(L"vantrel.other", L"\"a\",missing,\"c\"");
  const SeenMessageBox seen = watcher.Result();
  ASSERT_TRUE(seen.found);
  EXPECT_EQ(seen.text,
            "Vantrel Pro Error Handler\r\rFSCommand: vantrel.other\r"
            "Parameter(s): \"a\",missing,\"c\"\rFrame Number: 12\r"
            "VTP error: Variable `missing` (parameter number: 2) does not exist in the movie, or "
            "is null and is required.\r\rPress IGNORE to continue, or ABORT to end program.");
  EXPECT_EQ(seen.buttons, (std::vector<std::string>{"Abort", "Ignore"}));
}

TEST(CommandBridge, PlayerFailuresInsideCommandsAreReported) {
  Fixture f;
  MessageBoxWatcher watcher("Ignore", 10000);
  f.bridge.ShockwaveFlash1FSCommand(L"vantrel.gotolabel", L"\"intro\"");
  const SeenMessageBox seen = watcher.Result();
  ASSERT_TRUE(seen.found);
  EXPECT_NE(seen.text.find("\rVTP error: VTP has encountered the following error: Label not "
                           "found\r"),
            std::string::npos)
      << seen.text;
}

TEST(CommandBridge, TrappedErrorsShowNothing) {
  Fixture f;
  f.bridge.ShockwaveFlash1FSCommand(L"vantrel.traperrors", L"");
  EXPECT_TRUE(f.bridge.State().trapErrors);
  MessageBoxWatcher watcher("Ignore", 10000);
  f.bridge.ShockwaveFlash1FSCommand(L"vantrel.other", L"missing");
  // StopAndResult is conclusive here: the call has returned, so any box it showed would already
  // have been seen.
  EXPECT_FALSE(watcher.StopAndResult().found);
  f.bridge.ShockwaveFlash1FSCommand(L"vantrel.showerrors", L"");
  EXPECT_FALSE(f.bridge.State().trapErrors);
}

TEST(CommandBridge, UnknownCommandsDoNothing) {
  Fixture f;
  MessageBoxWatcher watcher("Ignore", 10000);
  f.bridge.ShockwaveFlash1FSCommand(L"vantrel.nosuchcommand", L"missing");
  // A command without the "vantrel." prefix is ignored just like an unknown name.
  f.bridge.ShockwaveFlash1FSCommand(L"quit", L"");
  EXPECT_FALSE(watcher.StopAndResult().found);
  EXPECT_TRUE(f.player.variables.empty());
}

TEST(CommandBridgeDeathTest, AbortEndsTheProgramAtOnce) {
  // Pressing Abort must end the process with code 0; exit(3) and the clear only run if the call
  // returned.
  EXPECT_EXIT(
      {
        Fixture f;
        MessageBoxWatcher watcher("Abort", 10000);
        f.bridge.ShockwaveFlash1FSCommand(L"vantrel.other", L"missing");
        // Only reached when Abort did not end the program.
        f.player.variables.clear();
        std::exit(3);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(CommandRegistry, EveryNameIsUniqueAndLowerCase) {
  const std::vector<std::string> problems = TableProblems(AllCommands());
  // gtest evaluates the streamed message only on failure, so front() is never called on an empty
  // list.
  EXPECT_TRUE(problems.empty()) << problems.front();
  for (const char* name : {"traperrors", "showerrors", "other"}) {
    EXPECT_NE(AllCommands().Find(name), nullptr) << name;
  }
}

}  // namespace
}  // namespace vantrel
