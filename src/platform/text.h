#pragma once
#include <string>
#include <string_view>

namespace vantrel {

// Conversions between the ANSI code page (used everywhere inside) and the wide texts of the
// player and COM boundary. Characters outside the code page are lost, as the system expects.
std::wstring ToWide(std::string_view ansi);
std::string ToAnsi(std::wstring_view wide);

// The same for any code page (CP_UTF8 among them).
std::wstring ToWide(std::string_view text, unsigned codePage);
std::string ToNarrow(std::wstring_view wide, unsigned codePage);

}  // namespace vantrel
