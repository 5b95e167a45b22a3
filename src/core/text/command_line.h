#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

// Splits a program's command line into words: blanks and control characters separate words,
// double quotes group blanks into one word and are dropped. A word made only of an empty pair of
// quotes is skipped, so it never shifts the numbering of the words after it.
std::vector<std::string> SplitCommandLine(std::string_view line);

}  // namespace vantrel
