#pragma once
#include <string>

namespace vantrel {

// The system's own text for an error code, without the line break and blanks it ends with; empty
// when the system has none.
std::string SystemText(unsigned long code);

// The system's text as the end of a sentence of ours: without its final full stop; empty when the
// system has none.
std::string SystemReason(unsigned long code);

// The system's message for an error code; "System error <code>" when the system has none.
std::string SystemMessage(unsigned long code);

// A failed system call as a failure text with its code: "System error 2: The system cannot find
// the file specified."
std::string SystemErrorText(unsigned long code);

}  // namespace vantrel
