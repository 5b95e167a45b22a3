#include "bridge/command_bridge.h"

#include <gtest/gtest.h>

#include <map>

#include "bridge/command_registry.h"
#include "bridge/error_report.h"
#include "core/bridge/call.h"
#include "message_box_watcher.h"
#include "platform/text.h"

namespace vantrel {
namespace {

// The Flash control cannot exist here: this stand-in keeps the movie's variables and frame the
// way the control reports them, including its "Unspecified error" for a missing variable.
class StandInPlayer : public PlayerControl {
 public:
  HWND Window() const override { return nullptr; }
  void SetMovie(const std::wstring&) override {}
  void SetLoop(bool) override {}
  void SetScaleMode(int) override {}
  void SetWMode(const std::wstring&) override {}
  void SetMenu(bool) override {}
  void SetBase(const std::wstring&) override {}
  std::wstring Base() const override { return {}; }
  void SetScale(const std::wstring&) override {}
  void SetBGColor(const std::wstring&) override {}
  void SetQuality2(const std::wstring&) override {}
  int FrameNum() override { return frame; }
  void SetVariable(const std::wstring& name, const std::wstring& value) override {
    variables[name] = value;
  }
  std::wstring GetVariable(const std::wstring& name) override {
    const auto it = variables.find(name);
    if (it == variables.end()) throw PlayerError{"Unspecified error"};
    return it->second;
  }
  void TGotoLabel(const std::wstring&, const std::wstring&) override {
    throw PlayerError{"Label not found"};
  }
  void GotoFrame(int) override {}
  void Play() override {}
  void LoadMovie(int, const std::wstring&) override {}
  int FlashVersion() override { return 8; }

  std::map<std::wstring, std::wstring> variables;
  int frame = 0;
};

void Copy(Call& call) {
  call.SetVariable(call.NameArg(2), call.ResolveArg(1));
}
void GotoLabel(Call& call) {
  HostOf(call).Player().TGotoLabel(L"/", ToWide(call.ResolveArg(1)));
}

void EchoWide(Call& call) {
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
    table.AddFamily("Bridge", AllCommands().Entries());
    table.AddFamily("Test", kTestCommands);
  }
  CommandTable table;
  StandInPlayer player;
  CommandBridge bridge{player, nullptr, table};
};

TEST(CommandBridge, WritesResultsAsWideTexts) {
  Fixture f;
  f.player.variables[L"v"] = L"b";
  f.bridge.ShockwaveFlash1FSCommand(L"Vantrel.Copy", L"\"a\"&v&\"\u00e9\",result");
  EXPECT_EQ(f.player.variables[L"result"], L"ab" + ToWide(ToAnsi(L"\u00e9")));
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
  f.player.frame = 11;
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
  EXPECT_FALSE(watcher.StopAndResult().found);
  f.bridge.ShockwaveFlash1FSCommand(L"vantrel.showerrors", L"");
  EXPECT_FALSE(f.bridge.State().trapErrors);
}

TEST(CommandBridge, UnknownCommandsDoNothing) {
  Fixture f;
  MessageBoxWatcher watcher("Ignore", 10000);
  f.bridge.ShockwaveFlash1FSCommand(L"vantrel.nosuchcommand", L"missing");
  f.bridge.ShockwaveFlash1FSCommand(L"quit", L"");
  EXPECT_FALSE(watcher.StopAndResult().found);
  EXPECT_TRUE(f.player.variables.empty());
}

TEST(CommandBridgeDeathTest, AbortEndsTheProgramAtOnce) {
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
  EXPECT_TRUE(problems.empty()) << problems.front();
  for (const char* name : {"traperrors", "showerrors", "other"}) {
    EXPECT_NE(AllCommands().Find(name), nullptr) << name;
  }
}

}  // namespace
}  // namespace vantrel
