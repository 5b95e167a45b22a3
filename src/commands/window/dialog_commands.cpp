/*
 * Registers message-box, tips and status-bar commands on the host window. Per-family state from
 * FamilyOf persists between calls: TipsOfDay keeps the tips box's check box state, and StatusBars
 * remembers the latest status bar so statusbartext knows where to write. statusbar must therefore
 * run before statusbartext.
 */
#include <windows.h>
// Needs the types of windows.h.
#include <commctrl.h>

#include <algorithm>
#include <string>

#include "commands/window/tips_box.h"
#include "commands/window/window_command_helpers.h"
#include "commands/window/window_commands.h"
#include "core/failure.h"
#include "core/text/lists.h"

namespace vantrel {
namespace {

void Prompt(Call& call) {
  const std::string text = call.ResolveArg(1);
  HostWindow& window = WindowOf(call);
  // The box is owned by the host window and has only OK, so nothing is written back.
  MessageBoxA(window.Handle(), text.c_str(), window.ApplicationTitle().c_str(), MB_OK);
}

// One recognised kind word for prompt_adv: its exact text, its caption and its icon flag.
struct BoxKind {
  const char* word;
  const char* caption;  // null: the program's title
  UINT icon;
};

constexpr BoxKind kBoxKinds[] = {
    {"alert", "Warning", MB_ICONWARNING},
    {"error", "Error", MB_ICONERROR},
    {"info", "Information", MB_ICONINFORMATION},
    {"confirm", "Confirm", MB_ICONQUESTION},
    {"empty", nullptr, 0},
};

void PromptAdv(Call& call) {
  const std::string text = call.ResolveArg(1);
  const std::string word = call.ResolveArg(2);
  // The variable name is read before the kind is checked, but nothing is written when the kind is
  // unknown.
  const std::string name = call.NameArg(3);
  const auto kind = std::find_if(std::begin(kBoxKinds), std::end(kBoxKinds),
                                 [&](const BoxKind& k) { return word == k.word; });
  // An unknown kind, compared case-sensitively, shows no box and leaves the variable unwritten.
  if (kind == std::end(kBoxKinds)) return;
  HostWindow& window = WindowOf(call);
  const std::string caption = kind->caption ? kind->caption : window.ApplicationTitle();
  const int pressed =
      MessageBoxA(window.Handle(), text.c_str(), caption.c_str(), MB_OKCANCEL | kind->icon);
  // Both Cancel and closing the box count as "false".
  call.SetVariable(name, pressed == IDOK ? "true" : "false");
}

// Whether the tips box's start-up check box is checked; it is at first.
struct TipsOfDay {
  bool showOnStartup = true;
};

void ShowTips(Call& call) {
  std::string tips = call.ResolveArg(1);
  const std::string name = call.NameArg(2);
  // Turns each ';' into '\r' so that LinesOf can split the tips; for example, "a;b" becomes two
  // tips.
  std::replace(tips.begin(), tips.end(), ';', '\r');
  TipsOfDay& state = FamilyOf<TipsOfDay>(call);
  // The box starts with the kept check box state and returns the state at closing, which is saved
  // for the next call.
  state.showOnStartup = ShowTipsBox(HandleOf(call), LinesOf(tips), state.showOnStartup);
  call.SetVariable(name, state.showOnStartup ? "true" : "false");
}

// The status bar that statusbartext writes to: the latest one made.
struct StatusBars {
  HWND latest = nullptr;
};

void StatusBar(Call& call) {
  const HWND bar = WindowOf(call).AddStatusBar();
  // Switches the bar to simple mode, so it has one text field for SB_SIMPLEID.
  SendMessageA(bar, SB_SIMPLE, TRUE, 0);
  // Replaces the earlier bar as the write target; earlier bars stay in the window.
  FamilyOf<StatusBars>(call).latest = bar;
}

void StatusBarText(Call& call) {
  const std::string text = call.ResolveArg(1);
  const HWND bar = FamilyOf<StatusBars>(call).latest;
  if (!bar) throw Failure("There is no status bar yet: vantrel.statusbar makes one.");
  // Sets the simple-mode text of the latest bar.
  SendMessageA(bar, SB_SETTEXTA, SB_SIMPLEID, reinterpret_cast<LPARAM>(text.c_str()));
}

constexpr CommandEntry kCommands[] = {
    {"prompt", "1 text (resolved)", "",
     "Shows the text in a message box with an OK button, captioned with the program's title.",
     Prompt},
    {"prompt_adv",
     "1 text (resolved), 2 kind \"alert\", \"error\", \"info\", \"confirm\" or \"empty\" "
     "(resolved), 3 variable name",
     "3: \"true\" for OK, \"false\" otherwise",
     "Shows the text in a message box with OK and Cancel: a warning, error, information or "
     "confirmation box, or one without an icon captioned with the program's title. Another kind "
     "shows nothing and writes nothing.",
     PromptAdv},
    {"showtips", "1 tips joined by \";\" (resolved), 2 variable name",
     "2: \"true\" when \"Show Tips on startup\" is checked as the box closes, else \"false\"",
     "Shows the tips box, one tip at a time; the check box keeps its state between calls.",
     ShowTips},
    {"statusbar", "none", "",
     "Adds a status bar with one text field at the bottom of the window, above the earlier ones; "
     "the movie area gives up its height, the window keeps its size.",
     StatusBar},
    {"statusbartext", "1 text (resolved)", "",
     "Sets the text of the status bar made last; fails before the first statusbar.", StatusBarText},
};

}  // namespace

void RegisterDialogCommands(CommandTable& table) {
  table.AddFamily("Dialogs and status bars", kCommands);
}

}  // namespace vantrel
