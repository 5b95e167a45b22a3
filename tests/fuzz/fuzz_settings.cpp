#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/failure.h"
#include "core/settings/settings_ini.h"
#include "core/settings/settings_meaning.h"
#include "core/settings/settings_record.h"

// Records and INI texts come from the author's files: no input may crash or hang the parsers,
// and whatever the INI reader accepts must be a record the builder accepts too.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const vantrel::SettingsRecord record = vantrel::SettingsRecord::Parse(text);
  vantrel::FindRecordProblems(record);
  try {
    vantrel::ReadSettingsMeaning(record);
  } catch (const vantrel::Failure&) {
  }
  vantrel::SettingsToIni(record);
  try {
    const vantrel::SettingsRecord fromIni = vantrel::SettingsFromIni(text);
    if (!vantrel::FindRecordProblems(fromIni).empty()) __builtin_trap();
    if (vantrel::SettingsFromIni(vantrel::SettingsToIni(fromIni)).Lines() != fromIni.Lines()) {
      __builtin_trap();
    }
  } catch (const vantrel::Failure&) {
  }
  return 0;
}
