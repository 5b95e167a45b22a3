#pragma once
#include <string>

namespace vantrel {

// The user's temporary folder as the system reports it, trailing backslash included.
std::string TempDir();

// Opens the file for reading with deny-write sharing and reads all of it. Throws Failure.
std::string ReadFileText(const std::string& path);

// Creates or truncates the file and writes the text's bytes, nothing else. Throws Failure.
void WriteFileText(const std::string& path, const std::string& text);

// The system's message for an error code, without the trailing line break.
std::string SystemMessage(unsigned long code);

}  // namespace vantrel
