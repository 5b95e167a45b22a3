/*
 * Registers commands that read and set variables of the process environment and pick one word of
 * the program's command line. Word 0 is taken from the module's path, and the other words come
 * from SplitCommandLine.
 */
#include "commands/local/environment_commands.h"

#include <windows.h>

#include <string>
#include <vector>

#include "core/bridge/call.h"
#include "core/text/command_line.h"

namespace vantrel {
namespace {

std::string EnvironmentValue(const std::string& name) {
  // A too-small buffer makes the call return the needed size, terminator included; a 300-character
  // value first returns 301, then fits on the second try. A return of 0 gives an empty text.
  for (DWORD size = 256;;) {
    std::string value(size, '\0');
    SetLastError(ERROR_SUCCESS);
    const DWORD length = GetEnvironmentVariableA(name.c_str(), value.data(), size);
    if (length == 0) return {};
    if (length < size) return value.substr(0, length);
    size = length;
  }
}

void GetEnvVar(Call& call) {
  const std::string value = EnvironmentValue(call.ResolveArg(1));
  call.SetVariable(call.NameArg(2), value);
}

// Programs started later inherit the changed environment.
void SetEnvVar(Call& call) {
  const std::string name = call.ResolveArg(1);
  SetEnvironmentVariableA(name.c_str(), call.ResolveArg(2).c_str());
}

std::string ProgramPath() {
  std::string path(MAX_PATH, '\0');
  for (;;) {
    const DWORD length = GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
    // A truncated path returns the full buffer size, so the buffer is doubled, 260 to 520, and the
    // call is tried again.
    if (length < path.size()) return path.substr(0, length);
    path.resize(path.size() * 2);
  }
}

void CmdParameters(Call& call) {
  // A negative index, or one past the last word, leaves the word empty.
  const int index = call.LenientInt(call.ResolveArg(1));
  std::string word;
  if (index == 0) {
    word = ProgramPath();
  } else if (index > 0) {
    const std::vector<std::string> words = SplitCommandLine(GetCommandLineA());
    if (static_cast<std::size_t>(index) < words.size()) word = words[index];
  }
  call.SetVariable(call.NameArg(2), word);
}

constexpr CommandEntry kCommands[] = {
    {"getenvvar", "1 variable name (resolved), 2 name", "2: the value, empty when not defined",
     "Reads a variable of the program's environment.", GetEnvVar},
    {"setenvvar", "1 variable name (resolved), 2 value (resolved)", "",
     "Sets a variable of the program's environment; programs started later inherit it.", SetEnvVar},
    {"cmdparameters", "1 index (resolved, a number), 2 name", "2: the word, empty beyond the last",
     "A word of the program's command line: 0 is the program's path, 1 the first parameter; "
     "double quotes group blanks and are removed.",
     CmdParameters},
};

}  // namespace

void RegisterEnvironmentCommands(CommandTable& table) {
  table.AddFamily("Environment and command line", kCommands);
}

}  // namespace vantrel
