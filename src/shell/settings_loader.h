#pragma once
#include "core/settings/settings_record.h"

namespace vantrel {

// Name of the short-lived copy of the settings record in the temporary folder.
inline constexpr char kSettingsFileName[] = "zav2uri.ini";

// Reads the settings record afresh: INIRES goes to TempDir() + "zav2uri.ini", is read back whole,
// split into lines, and the file is deleted. Throws Failure.
SettingsRecord LoadSettingsLines();

}  // namespace vantrel
