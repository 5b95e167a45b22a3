/*
 * Temporarily sets the user's thousands and decimal separators and checks that
 * ReadLocaleSeparators returns them as single characters. Separators longer than one character
 * give ',' and '.'. UserSeparators restores the old values when it goes out of scope.
 */
#include "bridge/locale_separators.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

namespace vantrel {
namespace {

std::string LocaleText(LCTYPE item) {
  // If the call fails, the zeroed buffer yields an empty string.
  char buffer[16] = {};
  GetLocaleInfoA(LOCALE_USER_DEFAULT, item, buffer, sizeof buffer);
  return buffer;
}

// Changes the user's separators for one test and puts the old ones back.
class UserSeparators {
 public:
  UserSeparators(const char* thousands, const char* decimal)
      : thousands_(LocaleText(LOCALE_STHOUSAND)), decimal_(LocaleText(LOCALE_SDECIMAL)) {
    SetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_STHOUSAND, thousands);
    SetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, decimal);
  }
  ~UserSeparators() {
    SetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_STHOUSAND, thousands_.c_str());
    SetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, decimal_.c_str());
  }

 private:
  std::string thousands_;
  std::string decimal_;
};

TEST(ReadLocaleSeparators, ReadsTheUsersSeparators) {
  struct Case {
    const char* thousands;
    const char* decimal;
    char expectedThousands;
    char expectedDecimal;
  } const cases[] = {
      {".", ",", '.', ','},
      {"'", ".", '\'', '.'},
      {" ", ",", ' ', ','},
      {"ab", ";;", ',', '.'},  // longer than one character: the defaults
  };
  for (const Case& c : cases) {
    // Scoped to one iteration, so each case starts from the restored separators.
    UserSeparators set(c.thousands, c.decimal);
    // Stops the case if the system did not apply the new separator, since the read would prove
    // nothing.
    ASSERT_EQ(LocaleText(LOCALE_STHOUSAND), c.thousands) << "the locale did not take the change";
    const NumberSeparators read = ReadLocaleSeparators();
    EXPECT_EQ(read.thousands, c.expectedThousands) << c.thousands;
    EXPECT_EQ(read.decimal, c.expectedDecimal) << c.decimal;
  }
}

}  // namespace
}  // namespace vantrel
