/*
 * Maps exec_adv's one-character priority and window codes onto the settings, ignoring unknown
 * codes, and trims blank or control characters from text ends.
 */
#include "core/system/process_start.h"

namespace vantrel {

void ProcessStartSettings::SetPriorityCode(const std::string& code) {
  if (code == "1") priority = Priority::kIdle;
  if (code == "2") priority = Priority::kNormal;
  if (code == "3") priority = Priority::kHigh;
  if (code == "4") priority = Priority::kRealTime;
}

void ProcessStartSettings::SetShowCode(const std::string& code) {
  if (code == "1") show = Show::kHidden;
  if (code == "2") show = Show::kMinimized;
  if (code == "3") show = Show::kMaximized;
  if (code == "4") show = Show::kNormal;
}

std::string TrimBlanks(const std::string& text) {
  // Every byte at or below space counts as blank. The unsigned cast keeps bytes above 127 from
  // reading as negative and being trimmed.
  auto isBlank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
  std::size_t first = 0, end = text.size();
  while (first < end && isBlank(text[first])) ++first;
  while (end > first && isBlank(text[end - 1])) --end;
  return text.substr(first, end - first);
}

}  // namespace vantrel
