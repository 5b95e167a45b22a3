#pragma once
#include <windows.h>

#include <string>
#include <vector>

namespace vantrel {

// Prints the lines at the left edge of the page in the printer's font, one below the other,
// on as many pages as they need (PrintLayout). With the dialog, on the printer chosen there, and
// nothing when it is cancelled; otherwise on the default printer. Throws Failure when there is no
// printer or the job fails.
void PrintText(const std::vector<std::string>& lines, bool showDialog, HWND owner);

}  // namespace vantrel
