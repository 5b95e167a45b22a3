/*
 * Classifies a run by its first command-line parameter, compared case-insensitively, and lists
 * this process's parameters.
 */
#include "shell/start_modes.h"

#include <cstdlib>

namespace vantrel {

std::string UpperParameter(const std::string& parameter) {
  std::string upper = parameter;
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

StartMode StartModeFor(const std::vector<std::string>& parameters) {
  if (parameters.empty()) return StartMode::kNormal;
  const std::string first = UpperParameter(parameters.front());
  // substr keeps shorter strings whole: "/" stays "/" and matches nothing.
  const std::string head = first.substr(0, 2);
  // "/S" must match the whole parameter, so "/SX" is a normal run, while "/C:123" still asks for
  // configuration.
  if (first == "/S") return StartMode::kScreenSaver;
  if (head == "/C" || head == "-C") return StartMode::kConfiguration;
  if (head == "/P") return StartMode::kPreview;
  return StartMode::kNormal;
}

bool IsScreenSaverRun(const std::vector<std::string>& parameters) {
  return !parameters.empty() && UpperParameter(parameters.front()) == "/S";
}

std::vector<std::string> CommandLineParameters() {
  std::vector<std::string> parameters;
  // The runtime's __argv[0] is the program itself, so parameters start at index 1.
  for (int i = 1; i < __argc; ++i) parameters.emplace_back(__argv[i]);
  return parameters;
}

}  // namespace vantrel
