#include "core/bridge/command_table.h"

#include <algorithm>

#include "core/text/ascii.h"

namespace vantrel {
namespace {

unsigned char Folded(char c) {
  const auto u = static_cast<unsigned char>(c);
  return (u >= 'A' && u <= 'Z') ? static_cast<unsigned char>(u - 'A' + 'a') : u;
}

// Orders texts by their lower-case forms without building them.
bool FoldedLess(std::string_view a, std::string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    if (Folded(a[i]) != Folded(b[i])) return Folded(a[i]) < Folded(b[i]);
  }
  return a.size() < b.size();
}

bool FoldedEqual(std::string_view a, std::string_view b) {
  return !FoldedLess(a, b) && !FoldedLess(b, a);
}

void AppendCell(std::string& out, std::string_view text) {
  out += ' ';
  for (char c : text) {
    if (c == '|') out += '\\';
    out += c;
  }
  out += " |";
}

}  // namespace

void CommandTable::AddFamily(std::string_view title, std::span<const CommandEntry> entries) {
  families_.push_back({title, entries_.size(), entries.size()});
  for (const CommandEntry& entry : entries) {
    byName_.push_back(static_cast<std::uint32_t>(entries_.size()));
    entries_.push_back(entry);
  }
  std::stable_sort(byName_.begin(), byName_.end(), [this](std::uint32_t a, std::uint32_t b) {
    return FoldedLess(entries_[a].name, entries_[b].name);
  });
}

const CommandEntry* CommandTable::Find(std::string_view name) const {
  const auto it = std::lower_bound(byName_.begin(), byName_.end(), name,
                                   [this](std::uint32_t index, std::string_view key) {
                                     return FoldedLess(entries_[index].name, key);
                                   });
  if (it == byName_.end() || !FoldedEqual(entries_[*it].name, name)) return nullptr;
  return &entries_[*it];
}

std::vector<std::string> TableProblems(const CommandTable& table) {
  std::vector<std::string> problems;
  std::vector<std::string_view> seen;
  for (const CommandEntry& entry : table.Entries()) {
    const std::string name(entry.name);
    if (name.empty()) problems.push_back("a command without a name");
    if (AsciiLower(name) != name) problems.push_back("\"" + name + "\" is not lower case");
    if (entry.handler == nullptr) problems.push_back("\"" + name + "\" has no handler");
    for (std::string_view other : seen) {
      if (FoldedEqual(other, name)) problems.push_back("\"" + name + "\" is listed twice");
    }
    seen.push_back(entry.name);
  }
  return problems;
}

std::string CommandReference(const CommandTable& table) {
  std::string out =
      "# Vantrel command reference\n\n"
      "The movie calls a command with fscommand(\"vantrel.<command>\", arguments); the name may\n"
      "be written in any letter case. Arguments are one text split at commas and counted from 1.\n"
      "A resolved argument is a literal (double-quoted texts and variable names joined by \"&\",\n"
      "\"@amp@\" for an ampersand) or else the name of the movie variable holding the value; a "
      "name\n"
      "argument names the variable that receives a result; an as-written argument is taken as it\n"
      "stands. Results are texts written into movie variables.\n";
  for (const CommandTable::Family& family : table.Families()) {
    out += "\n## ";
    out += family.title;
    out += "\n\n| Command | Arguments | Writes back | Description |\n|---|---|---|---|\n";
    for (std::size_t i = family.first; i < family.first + family.count; ++i) {
      const CommandEntry& entry = table.Entries()[i];
      out += "| `vantrel.";
      out += entry.name;
      out += "` |";
      AppendCell(out, entry.arguments);
      AppendCell(out, entry.result.empty() ? std::string_view("nothing") : entry.result);
      AppendCell(out, entry.description);
      out += '\n';
    }
  }
  return out;
}

}  // namespace vantrel
