#include "bridge/locale_separators.h"

#include <windows.h>

namespace vantrel {
namespace {

char LocaleChar(LCTYPE item, char fallback) {
  // Room for one character and the terminator: longer separators fail and keep the default.
  char buffer[2] = {};
  if (GetLocaleInfoA(LOCALE_USER_DEFAULT, item, buffer, sizeof buffer) != 2) return fallback;
  return buffer[0];
}

}  // namespace

NumberSeparators ReadLocaleSeparators() {
  const NumberSeparators defaults;
  return {LocaleChar(LOCALE_STHOUSAND, defaults.thousands),
          LocaleChar(LOCALE_SDECIMAL, defaults.decimal)};
}

}  // namespace vantrel
