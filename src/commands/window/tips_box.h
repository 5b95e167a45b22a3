#pragma once
#include <windows.h>

#include <string>
#include <vector>

namespace vantrel {

// The "tips of the day" box (JvTipsOfDay1): the title "Tips and Tricks", the heading
// "Did you know...", one tip at a time ("&Next Tip" shows the next, after the last the first
// again), the check box "&Show Tips on startup" and "&Close". Modal to `owner`; returns whether
// the check box was checked when the box closed.
bool ShowTipsBox(HWND owner, const std::vector<std::string>& tips, bool showOnStartup);

}  // namespace vantrel
