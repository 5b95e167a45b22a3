#pragma once
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/bridge/command_host.h"
#include "core/bridge/missing_variable.h"
#include "core/failure.h"

namespace vantrel {

// The movie's variables and the error report in memory: the program around the dispatcher,
// as far as the portable bridge can see it.
class MemoryHost : public CommandHost {
 public:
  std::string GetVariable(std::string_view name) override {
    const auto it = variables.find(std::string(name));
    if (it == variables.end()) throw MissingVariable();
    return it->second;
  }
  void SetVariable(std::string_view name, std::string_view value) override {
    variables[std::string(name)] = std::string(value);
  }
  int FrameNum() override { return frame; }
  ErrorChoice ShowErrorReport(const std::string& text) override {
    reports.push_back(text);
    return choice;
  }
  void Terminate() override { ++terminations; }
  NumberSeparators Separators() const override { return separators; }

  std::map<std::string, std::string> variables;
  std::vector<std::string> reports;
  ErrorChoice choice = ErrorChoice::kIgnore;
  int terminations = 0;
  int frame = 0;
  NumberSeparators separators;
};

}  // namespace vantrel
