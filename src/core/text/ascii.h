#pragma once
#include <string>
#include <string_view>

namespace vantrel {

// Lower-cases the letters A-Z only; every other byte (ANSI letters included) stays as it is.
std::string AsciiLower(std::string_view text);

}  // namespace vantrel
