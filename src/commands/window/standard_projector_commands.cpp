// The commands of the standard Flash projector, which movies made for it call without the
// "vantrel." prefix. Their arguments are plain texts, as that projector reads them.
#include <windows.h>

#include <string>

#include "commands/window/window_command_helpers.h"
#include "commands/window/window_commands.h"
#include "core/failure.h"
#include "core/system/standard_exec.h"
#include "core/text/ascii.h"
#include "platform/system_error.h"

namespace vantrel {
namespace {

// "true" and "false" in any letter case; any other text selects neither.
TruthWord PlainTruthOf(Call& call) {
  const std::string word = AsciiLower(call.Args());
  // The text is lowered first, so TruthWordOf only needs to know the lower-case words.
  return TruthWordOf(word);
}

void Quit(Call& call) {
  WindowOf(call).CloseOnMovieBehalf();
}

void FullScreen(Call& call) {
  const TruthWord on = PlainTruthOf(call);
  // Text other than "true" or "false" leaves full screen as it is.
  if (on != TruthWord::kOther) WindowOf(call).SetFullScreen(on == TruthWord::kTrue);
}

void AllowScale(Call& call) {
  // exactFit is kOther, so "true" leaves the player's scale mode as it is and only makes the movie
  // fill the window again.
  SetMovieScaling(call, PlainTruthOf(call), TruthWord::kOther);
}

void ShowMenu(Call& call) {
  const TruthWord on = PlainTruthOf(call);
  // Any other text leaves the player's own menu setting unchanged.
  if (on != TruthWord::kOther) HostOf(call).Player().SetMenu(on == TruthWord::kTrue);
}

void TrapAllKeys(Call& call) {
  const TruthWord on = PlainTruthOf(call);
  if (on != TruthWord::kOther) WindowOf(call).SetTrapAllKeys(on == TruthWord::kTrue);
}

// Returns the folder of the running program with its trailing backslash, for example
// "C:\\Games\\play.exe" gives "C:\\Games\\". A length equal to the buffer size means the path was
// cut, so that fails like a zero length.
std::string ProgramFolder() {
  char path[MAX_PATH];
  const DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
  if (length == 0 || length >= sizeof path) throw Failure(SystemErrorText(GetLastError()));
  std::string folder(path, length);
  return folder.erase(folder.find_last_of('\\') + 1);
}

// Only a program of the fscommand folder beside this program starts, and without arguments:
// a movie cannot reach anything its author did not put there.
void Exec(Call& call) {
  // The whole argument text is the file name; nothing in it is split off as arguments.
  const std::string name(call.Args());
  const std::string refusal = StandardExecRefusal(name);
  // A non-empty refusal text means the name is refused, and its text becomes the error.
  if (!refusal.empty()) throw Failure(refusal);
  const std::string path = ProgramFolder() + std::string(kStandardExecFolder) + "\\" + name;
  // The command line is only the quoted path, so the program gets no arguments. CreateProcessA may
  // write into that buffer, hence the non-const string.
  std::string commandLine = "\"" + path + "\"";
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  if (!CreateProcessA(path.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      nullptr, &startup, &started)) {
    throw Failure("exec cannot start \"" + path + "\": " + SystemErrorText(GetLastError()));
  }
  // Both handles are closed at once; the projector does not wait for the program.
  CloseHandle(started.hThread);
  CloseHandle(started.hProcess);
}

// The argument note shared by the four true-or-false commands.
constexpr char kTruth[] = "\"true\" or \"false\" (plain text, any case)";

constexpr CommandEntry kCommands[] = {
    {"quit", "none", "", "Closes the window as vantrel.exit does.", Quit},
    {"fullscreen", kTruth, "",
     "\"true\": the window covers its monitor without border or title bar (Escape leaves it); "
     "\"false\": it gets back its border, size and place.",
     FullScreen},
    {"allowscale", kTruth, "",
     "\"false\": the movie keeps its own size, centred; \"true\": it fills the window again.",
     AllowScale},
    {"showmenu", kTruth, "", "Offers or withdraws the player's own right-click menu.", ShowMenu},
    {"trapallkeys", kTruth, "",
     "\"true\": every key goes to the movie, Escape too (it neither closes the window nor leaves "
     "full screen); \"false\": Escape is the window's again.",
     TrapAllKeys},
    {"exec", "a program's file name (plain text)", "",
     "Starts that program of the \"fscommand\" folder beside the projector, without arguments. "
     "A name with a path, a drive or \"..\" is refused with an error, as is a program that "
     "cannot be started.",
     Exec},
};

}  // namespace

// Registers kCommands under the heading naming the no-prefix calls.
void RegisterStandardProjectorCommands(CommandTable& table) {
  table.AddFamily("Standard projector commands (called without the \"vantrel.\" prefix)",
                  kCommands);
}

}  // namespace vantrel
