#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

// One entry of a LIST answer, its fields as the server wrote them.
struct FtpListEntry {
  std::string name;
  std::string dateTime;    // "Jan  5 12:00" as "Jan 5 12:00"; "01-15-24 10:30AM"
  std::string size;        // decimal; empty for a DOS folder
  std::string attributes;  // Unix: the mode letters ("drwxr-xr-x"); DOS: "<DIR>" or empty
  std::string owner;       // empty where the style has none
  std::string group;
  bool directory = false;
};

// One line of a LIST answer in the Unix ("-rw-r--r-- 1 owner group 12 Jan 5 12:00 name") or the
// DOS ("01-15-24  10:30AM  <DIR>  name") style. Nothing for lines that are no entry ("total 12",
// blank, unknown styles) and for the "." and ".." entries.
std::optional<FtpListEntry> ParseListLine(std::string_view line);

// Every entry of a whole LIST answer, in order.
std::vector<FtpListEntry> ParseListing(std::string_view listing);

}  // namespace vantrel
