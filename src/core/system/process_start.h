#pragma once
#include <cstdint>
#include <string>

namespace vantrel {

// How exec_adv starts a program; the priority and window codes of one call stay in force for the
// next calls that give a code it does not know.
struct ProcessStartSettings {
  enum class Priority { kIdle, kNormal, kHigh, kRealTime };
  enum class Show { kHidden, kMinimized, kMaximized, kNormal };

  std::string title;
  std::int32_t top = 0, left = 0, height = 0, width = 0;
  std::string applicationName;
  std::string commandLine;
  std::string currentFolder;
  Priority priority = Priority::kNormal;
  Show show = Show::kNormal;

  // "1" idle, "2" normal, "3" high, "4" real time; any other code changes nothing.
  void SetPriorityCode(const std::string& code);
  // "1" hidden, "2" minimised, "3" maximised, "4" normal; any other code changes nothing.
  void SetShowCode(const std::string& code);
};

// The text without blanks and control characters at either end.
std::string TrimBlanks(const std::string& text);

}  // namespace vantrel
