#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

// The settings record carried in the INIRES resource: one value per line, read by position.
// Values are compared as whole lines, exactly; nothing is trimmed.
class SettingsRecord {
 public:
  SettingsRecord() = default;
  explicit SettingsRecord(std::vector<std::string> lines) : lines_(std::move(lines)) {}

  // Splits at CR LF, CR or LF; a terminator at the very end does not start another line.
  static SettingsRecord Parse(std::string_view text);
  // The record a build gets when its author chose nothing.
  static SettingsRecord Example();

  int LineCount() const { return static_cast<int>(lines_.size()); }
  bool HasLine(int number) const { return number >= 1 && number <= LineCount(); }
  // Throws Failure when the record has no such line.
  const std::string& Line(int number) const;
  // False for a missing line as for any other text.
  bool LineIs(int number, std::string_view code) const;
  // The line through StrictInt.
  std::int32_t NumberLine(int number) const;
  // The line through ColourValue.
  std::int32_t ColourLine(int number) const;

  const std::vector<std::string>& Lines() const { return lines_; }
  // Every line followed by CR LF, as stored in the resource.
  std::string Text() const;

 private:
  std::vector<std::string> lines_;
};

// "#RRGGBB" to the Windows colour 0x00BBGGRR: the first character is ignored and "$00" followed
// by characters 6-7, 4-5 and 2-3 goes through StrictInt, so an empty text gives 0.
std::int32_t ColourValue(std::string_view line);

// A line the system would fail to convert, or the wrong number of lines (line 0).
struct RecordProblem {
  int line = 0;
  std::string text;
  std::string message;
};

// What a builder must refuse: not exactly 34 lines, or a number line that does not convert.
std::vector<RecordProblem> FindRecordProblems(const SettingsRecord& record);

}  // namespace vantrel
