#pragma once
#include <string>

#include "shell/application.h"

namespace vantrel {

// The player control file the executable may carry (RCDATA OCXRES) and where it goes.
inline constexpr char kPlayerFileName[] = "FLASH.OCX";

// Text shown when the carried player control cannot replace the installed one.
inline constexpr char kReinstallMessage[] =
    "This program needs to update the Flash player on this system. However it cannot do this "
    "until all instances of the Macromedia Flash Player are closed. Make sure you close any "
    "webpages or other software that uses Flash, and run this Application again.";

// Runs first, before any window: writes the carried player control into the system folder when
// it is missing and registers it with regsvr32 at every start; with settings line 34 "Yes" it
// replaces and re-registers it. True means stop: no window is to be created. Failures of the
// register step other than a missing OCXRES are thrown (Failure) and end the start.
bool StartupCheck(Application& app);

// Starts the program through the shell, hidden, and waits for its end while the application
// keeps handling its messages. "Error starting program!" when it cannot start. Always true.
bool RunHiddenAndWait(Application& app, const std::string& program, const std::string& parameters);

}  // namespace vantrel
