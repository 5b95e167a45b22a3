/*
 * Holds the settings record as a list of whole-line strings and checks it. Parse splits raw text
 * into lines, and Text joins them back with CR LF. Because a final terminator starts no new line,
 * lines without CR or LF survive the round trip. Lines can be read as text, compared exactly with
 * a code, or converted with StrictInt, either directly or after ColourValue reorders a #RRGGBB
 * text. FindRecordProblems runs the same conversions ahead of time and collects every failure
 * instead of stopping at the first.
 */
#include "core/settings/settings_record.h"

#include <algorithm>
#include <iterator>

#include "core/failure.h"
#include "core/settings/settings_keys.h"
#include "core/settings/settings_lines.h"
#include "core/text/numbers.h"

namespace vantrel {
namespace {

// Characters counted from 1, as many as exist: a short line gives a short or empty piece.
std::string_view Characters(std::string_view line, std::size_t first, std::size_t count) {
  // `first` counts from 1, so it must be at least 1. substr clamps the count: for "#FF8",
  // characters 4-5 give "8" and characters 6-7 give nothing.
  if (first > line.size()) return {};
  return line.substr(first - 1, count);
}

void CheckConverts(const SettingsRecord& record, int number, bool colour,
                   std::vector<RecordProblem>& problems) {
  if (!record.HasLine(number)) return;
  const std::string& text = record.Line(number);
  try {
    // The value is discarded; only the exception matters.
    colour ? ColourValue(text) : StrictInt(text);
  } catch (const Failure& failure) {
    const std::string what = colour ? "a colour (#RRGGBB)" : "a number";
    problems.push_back({number, text,
                        "line " + std::to_string(number) + " ('" + text + "') must be " + what +
                            ": " + failure.message()});
  }
}

}  // namespace

SettingsRecord SettingsRecord::Parse(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // Empty text gives a record with no lines.
  while (start < text.size()) {
    const std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) {
      lines.emplace_back(text.substr(start));
      break;
    }
    lines.emplace_back(text.substr(start, end - start));
    start = end + 1;
    // CR LF counts as one terminator, but CR CR does not. "a\r\rb" gives "a", "" and "b".
    if (text[end] == '\r' && start < text.size() && text[start] == '\n') ++start;
  }
  return SettingsRecord(std::move(lines));
}

SettingsRecord SettingsRecord::Example() {
  return SettingsRecord(settings_keys::ExampleLines());
}

const std::string& SettingsRecord::Line(int number) const {
  if (!HasLine(number)) {
    throw Failure("The settings record has no line " + std::to_string(number) + " (it has " +
                  std::to_string(LineCount()) + ")");
  }
  return lines_[number - 1];
}

bool SettingsRecord::LineIs(int number, std::string_view code) const {
  return HasLine(number) && lines_[number - 1] == code;
}

std::int32_t SettingsRecord::NumberLine(int number) const {
  return StrictInt(Line(number));
}

std::int32_t SettingsRecord::ColourLine(int number) const {
  return ColourValue(Line(number));
}

std::string SettingsRecord::Text() const {
  std::string text;
  // Every line, the last included, is followed by CR LF.
  for (const std::string& line : lines_) text += line + "\r\n";
  return text;
}

std::int32_t ColourValue(std::string_view line) {
  // For "#FF8000", characters 6-7 are "00", 4-5 are "80" and 2-3 are "FF", so StrictInt receives
  // "$000080FF".
  std::string hex = "$00";
  hex += Characters(line, 6, 2);
  hex += Characters(line, 4, 2);
  hex += Characters(line, 2, 2);
  return StrictInt(hex);
}

std::vector<RecordProblem> FindRecordProblems(const SettingsRecord& record) {
  namespace sl = settings_line;
  std::vector<RecordProblem> problems;
  // The count problem is recorded, but the existing lines are still checked.
  if (record.LineCount() != sl::kCount) {
    problems.push_back({0,
                        {},
                        "the record has " + std::to_string(record.LineCount()) +
                            " lines; it must have exactly " + std::to_string(sl::kCount)});
  }
  for (int number : {sl::kTop, sl::kLeft, sl::kOpacity, sl::kFadeInStep, sl::kFadeOutStep}) {
    CheckConverts(record, number, false, problems);
  }
  if (record.LineIs(sl::kSizeMode, "CUS")) {
    CheckConverts(record, sl::kHeight, false, problems);
    CheckConverts(record, sl::kWidth, false, problems);
  }
  // Any backing-colour line other than exactly "NO" must be a colour.
  if (!record.LineIs(sl::kBackingColour, "NO")) {
    CheckConverts(record, sl::kBackingColour, true, problems);
  }
  CheckConverts(record, sl::kBackgroundColour, true, problems);
  std::sort(problems.begin(), problems.end(),
            [](const RecordProblem& a, const RecordProblem& b) { return a.line < b.line; });
  return problems;
}

}  // namespace vantrel
