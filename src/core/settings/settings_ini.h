#pragma once
#include <string>
#include <string_view>

#include "core/settings/settings_record.h"

namespace vantrel {

// The author's form of the settings: an INI text with named keys in a [projector] section (or in
// no section), such as "border = none" or "opacity = 125". Keys and words are matched without
// regard to case; keys left out keep the example record's values. An unknown section, key or
// value, or a key given twice, throws Failure naming the INI line and the key.
SettingsRecord SettingsFromIni(std::string_view iniText);

// The INI form of a record, one line per key in the order of the record; codes that no word
// stands for are written as the key's "default" word where it has one.
std::string SettingsToIni(const SettingsRecord& record);

}  // namespace vantrel
