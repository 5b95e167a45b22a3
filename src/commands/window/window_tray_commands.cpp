/*
 * Registers the "Tray icon" commands. They are thin wrappers over HostWindow's tray methods, and
 * the icon words of trayiconballoon are mapped to NIIF flags through kBalloonKinds.
 */
#include <windows.h>
// Needs the types of windows.h.
#include <shellapi.h>

#include <optional>
#include <string>

#include "commands/window/window_command_helpers.h"
#include "commands/window/window_commands.h"

namespace vantrel {
namespace {

void ShowTrayIcon(Call& call) {
  WindowOf(call).ShowTrayIcon();
}

void HideTrayIcon(Call& call) {
  WindowOf(call).HideTrayIcon();
}

struct BalloonKind {
  const char* word;
  DWORD infoFlags;
};

// The words are matched exactly and case-sensitively: "Info" finds no entry.
constexpr BalloonKind kBalloonKinds[] = {
    {"none", NIIF_NONE}, {"info", NIIF_INFO}, {"warning", NIIF_WARNING}, {"error", NIIF_ERROR}};

// The balloon's icon for an icon word; nothing for a word that shows no balloon.
std::optional<DWORD> BalloonIcon(const std::string& word) {
  for (const BalloonKind& kind : kBalloonKinds) {
    if (word == kind.word) return kind.infoFlags;
  }
  return std::nullopt;
}

void TrayIconBalloon(Call& call) {
  const std::string title = call.ResolveArg(1);
  const std::string text = call.ResolveArg(2);
  const std::string kind = call.ResolveArg(3);
  // All five arguments are read first, so a bad seconds value shows no balloon and leaves the
  // label unchanged.
  const int seconds = call.StrictInt(call.ResolveArg(4));
  const std::string label = call.ResolveArg(5);
  HostWindow& window = WindowOf(call);
  // An unknown icon word shows no balloon, but the label is still set below.
  if (const auto icon = BalloonIcon(kind)) window.ShowTrayBalloon(title, text, *icon, seconds);
  window.SetBalloonLabel(label);
}

void MinimizeToTray(Call& call) {
  const TruthWord on = TruthWordOf(call.ResolveArg(1));
  // A word other than "true" or "false" leaves the current setting alone.
  if (on != TruthWord::kOther) WindowOf(call).SetMinimizeToTray(on == TruthWord::kTrue);
}

constexpr CommandEntry kCommands[] = {
    {"showtrayicon", "none", "", "Shows the tray icon and lets it answer clicks.", ShowTrayIcon},
    {"hidetrayicon", "none", "", "Hides the tray icon.", HideTrayIcon},
    {"trayiconballoon",
     "1 title, 2 text, 3 icon \"none\", \"info\", \"warning\" or \"error\", 4 seconds (integer), "
     "5 frame label (all resolved)",
     "",
     "Shows a balloon tip at the tray icon (another icon word shows none); a click on it plays "
     "the label.",
     TrayIconBalloon},
    {"minimizetotray", "1 \"true\" or \"false\" (resolved)", "",
     "Whether minimising hides the window into the tray icon instead of the taskbar; a click on "
     "the icon brings it back.",
     MinimizeToTray},
};

}  // namespace

void RegisterTrayCommands(CommandTable& table) {
  table.AddFamily("Tray icon", kCommands);
}

}  // namespace vantrel
