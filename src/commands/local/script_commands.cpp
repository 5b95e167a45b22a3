/*
 * Registers two commands that call a function in script text. Each builds a ScriptRequest with the
 * language, the code, the function to call and a fixed number of resolved argument texts. It
 * records the owning window as a number and hands the request, with a 10-second limit, to
 * RunScriptInOwnProcess. The text that call returns is written into the variable named by the last
 * argument.
 */
#include "commands/local/script_commands.h"

#include <windows.h>

#include <cstdint>

#include "bridge/bridge_host.h"
#include "core/bridge/call.h"
#include "platform/script_process.h"

namespace vantrel {
namespace {

// A script that runs longer is stopped and reported.
constexpr DWORD kScriptTimeoutMs = 10000;

// Turns the host's owner window handle into an integer, so the request carries it as a number.
std::uint64_t OwnerOf(Call& call) {
  return reinterpret_cast<std::uintptr_t>(HostOf(call).Owner());
}

void RunJScript(Call& call) {
  ScriptRequest request;
  request.language = "JScript";
  request.code = call.ResolveArg(1);
  request.function = "main";
  // JScript always calls main, and passes arguments 2 to 4 as its three texts.
  for (int k = 2; k <= 4; ++k) request.args.push_back(call.ResolveArg(k));
  const std::string name = call.NameArg(5);
  request.ownerWindow = OwnerOf(call);
  call.SetVariable(name, RunScriptInOwnProcess(request, kScriptTimeoutMs));
}

void RunVbScript(Call& call) {
  ScriptRequest request;
  request.language = "VBScript";
  request.code = call.ResolveArg(1);
  // VBScript calls the procedure named by argument 2, with arguments 3 to 7 as its five texts.
  request.function = call.ResolveArg(2);
  for (int k = 3; k <= 7; ++k) request.args.push_back(call.ResolveArg(k));
  const std::string name = call.NameArg(8);
  request.ownerWindow = OwnerOf(call);
  call.SetVariable(name, RunScriptInOwnProcess(request, kScriptTimeoutMs));
}

constexpr CommandEntry kCommands[] = {
    {"runjscript", "1 script, 2, 3, 4 argument texts (all resolved), 5 name",
     "5: the function's result as text",
     "Runs the JScript code and calls its function main with the three texts. A script error, "
     "or a script that runs longer than 10 s (it is stopped), is reported.",
     RunJScript},
    {"runvbscript",
     "1 script, 2 procedure name, 3 to 7 argument texts (all resolved), 8 name",
     "8: the procedure's result as text",
     "Runs the VBScript code and calls the procedure with the five texts. A script error, or a "
     "script that runs longer than 10 s (it is stopped), is reported.",
     RunVbScript},
};

}  // namespace

void RegisterScriptCommands(CommandTable& table) {
  table.AddFamily("Scripts", kCommands);
}

}  // namespace vantrel
