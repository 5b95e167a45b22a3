#pragma once
#include <string_view>

namespace vantrel {

// The user's locale separators; the defaults stand where the locale gives none of one character.
struct NumberSeparators {
  char thousands = ',';
  char decimal = '.';
};

// The lenient integer conversion used where a command takes any text as a number. Thousands
// separators become decimal separators; every "-" makes the number negative; everything but
// digits and the decimal separator is dropped; more than one decimal separator are all dropped;
// the rest is read as a decimal number and truncated toward zero. Nothing fails: a text without
// digits gives 0, and a value beyond the 32-bit range saturates at INT_MIN or INT_MAX.
// The separators are the user's locale's (the Windows side reads them).
int LenientInt(std::string_view text, char thousandsSeparator, char decimalSeparator);

}  // namespace vantrel
