#pragma once
#include <windows.h>

#include "core/system/script_exchange.h"

namespace vantrel {

// The first parameter that makes this program the process that runs one script.
inline constexpr const char* kRunScriptSwitch = "--run-script";

// Runs the script function in a process of its own (this program started with
// kRunScriptSwitch), so that a script that runs too long can be stopped whatever the engine
// allows: after `timeoutMs` the process is ended. Messages sent to this thread (by the script's
// dialogs, owned by the program's window) are handled meanwhile; nothing else runs. Returns the
// result as text; throws Failure with the engine's error, or when the time ran out.
std::string RunScriptInOwnProcess(const ScriptRequest& request, DWORD timeoutMs);

// The script process's side: reads the request from standard input, runs it and writes the
// reply to standard output. Returns the process's exit code.
int ServeScriptRequest();

}  // namespace vantrel
