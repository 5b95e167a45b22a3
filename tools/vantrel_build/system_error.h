#pragma once
#include <stdexcept>
#include <string>

namespace vantrel {

// A failure of the machine rather than of the author's input (exit status 1, not 2).
struct SystemError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The system's text for GetLastError(), without the trailing line break.
std::string LastErrorText();

}  // namespace vantrel
