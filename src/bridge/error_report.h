#pragma once
#include <windows.h>

#include <string>

#include "core/bridge/command_host.h"

namespace vantrel {

// CommandErrorReport: a modal error message box over `owner` with exactly the buttons Abort and
// Ignore (Ignore is the default, so a stray Enter does not end the program). The system message
// box offers that pair only with Retry between them; Retry is taken out while the box opens.
ErrorChoice CommandErrorReport(HWND owner, const std::string& text);

// The caption of the error report.
inline constexpr char kErrorReportCaption[] = "Error";

}  // namespace vantrel
