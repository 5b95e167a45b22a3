#pragma once
#include <windows.h>

#include <string>
#include <vector>

namespace vantrel {

// One call of a script function through the system's script engine ("JScript" or "VBScript",
// IActiveScript): the code is added (its global statements run), then the function is called by
// name with the texts as string arguments, and its result converted to text (nothing gives the
// empty text). The engine lives for this one call.
//
// A script may show dialogs owned by `owner`. It runs until it ends: RunScriptInOwnProcess
// bounds it in time. Failures throw Failure: the engine cannot be made, a syntax or run-time
// error (with the engine's message and line).
std::string RunScriptFunction(const std::wstring& language, const std::string& code,
                              const std::string& function, const std::vector<std::string>& args,
                              HWND owner);

}  // namespace vantrel
