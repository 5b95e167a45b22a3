/*
 * Splits a command line into words by skipping blanks and toggling a quote state.
 */
#include "core/text/command_line.h"

namespace vantrel {
namespace {

bool IsBlank(char c) {
  // The unsigned cast keeps bytes of 0x80 and above from counting as blanks.
  return static_cast<unsigned char>(c) <= ' ';
}

}  // namespace

std::vector<std::string> SplitCommandLine(std::string_view line) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (true) {
    while (i < line.size() && IsBlank(line[i])) ++i;
    if (i == line.size()) break;
    std::string word;
    bool quoted = false;
    bool hadQuotes = false;
    // Inside quotes blanks are kept; an unclosed quote runs the word to the end of the line.
    for (; i < line.size() && (quoted || !IsBlank(line[i])); ++i) {
      if (line[i] == '"') {
        quoted = !quoted;
        hadQuotes = true;
      } else {
        word += line[i];
      }
    }
    // So `a "" b` gives "a" and "b", while `""x` gives "x".
    if (!word.empty() || !hadQuotes) words.push_back(std::move(word));
  }
  return words;
}

}  // namespace vantrel
