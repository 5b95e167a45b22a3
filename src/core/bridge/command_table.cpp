/*
 * Keeps every command entry in one vector in registration order, with an open-addressed hash of
 * lower-cased names built over it for case-insensitive lookup. AddFamily appends a family's
 * entries and rebuilds the whole index, so Find is valid after any number of registrations.
 * TableProblems checks a finished table, and CommandReference renders it family by family as
 * Markdown.
 */
#include "core/bridge/command_table.h"

#include <algorithm>

#include "core/text/ascii.h"

namespace vantrel {
namespace {

// FNV-1a over the lower-case form.
std::uint32_t FoldedHash(std::string_view text) {
  std::uint32_t hash = 2166136261u;
  for (char c : text) hash = (hash ^ static_cast<unsigned char>(AsciiLower(c))) * 16777619u;
  return hash;
}

// Writes one Markdown table cell; a '|' in the text gets a backslash so that it does not end the
// cell early.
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
  // The family records where its entries start in entries_ and how many there are; the entries are
  // copied, but their texts stay views.
  families_.push_back({title, entries_.size(), entries.size()});
  entries_.insert(entries_.end(), entries.begin(), entries.end());
  // Smallest power of two from 16 that is at least twice the entries: 20 entries give 16, 32, then
  // 64 slots. Half the slots stay free, so every probe reaches an empty slot.
  std::size_t size = 16;
  while (size < 2 * entries_.size()) size *= 2;
  slots_.assign(size, 0);
  // Reindexing in table order lets an earlier entry claim a name before a later duplicate is
  // reached.
  for (std::uint32_t i = 0; i < entries_.size(); ++i) Index(i);
}

void CommandTable::Index(std::uint32_t entry) {
  const std::string_view name = entries_[entry].name;
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t slot = FoldedHash(name) & mask;; slot = (slot + 1) & mask) {
    if (slots_[slot] == 0) {
      // Stored as index + 1 so that 0 keeps meaning a free slot.
      slots_[slot] = entry + 1;
      return;
    }
    if (AsciiEqualNoCase(entries_[slots_[slot] - 1].name, name)) return;  // the earlier entry wins
  }
}

const CommandEntry* CommandTable::Find(std::string_view name) const {
  // No family has been added yet.
  if (slots_.empty()) return nullptr;
  const std::size_t mask = slots_.size() - 1;
  // Linear probing ends at the first free slot, which always exists because at most half of the
  // slots are used.
  for (std::size_t slot = FoldedHash(name) & mask; slots_[slot] != 0; slot = (slot + 1) & mask) {
    const CommandEntry& entry = entries_[slots_[slot] - 1];
    if (AsciiEqualNoCase(entry.name, name)) return &entry;
  }
  return nullptr;
}

std::vector<std::string> TableProblems(const CommandTable& table) {
  std::vector<std::string> problems;
  std::vector<std::string_view> seen;
  for (const CommandEntry& entry : table.Entries()) {
    const std::string name(entry.name);
    if (name.empty()) problems.push_back("a command without a name");
    if (AsciiLower(name) != name) problems.push_back("\"" + name + "\" is not lower case");
    if (entry.handler == nullptr) problems.push_back("\"" + name + "\" has no handler");
    // Each earlier match adds one line: a name listed three times is reported once for its second
    // entry and twice for its third.
    for (std::string_view other : seen) {
      if (AsciiEqualNoCase(other, name)) problems.push_back("\"" + name + "\" is listed twice");
    }
    seen.push_back(entry.name);
  }
  return problems;
}

namespace {

void AppendFamilies(std::string& out, const CommandTable& table, std::string_view prefix) {
  for (const CommandTable::Family& family : table.Families()) {
    out += "\n## ";
    out += family.title;
    out += "\n\n| Command | Arguments | Writes back | Description |\n|---|---|---|---|\n";
    for (std::size_t i = family.first; i < family.first + family.count; ++i) {
      const CommandEntry& entry = table.Entries()[i];
      out += "| `";
      out += prefix;
      out += entry.name;
      out += "` |";
      AppendCell(out, entry.arguments);
      AppendCell(out, entry.result.empty() ? std::string_view("nothing") : entry.result);
      AppendCell(out, entry.description);
      out += '\n';
    }
  }
}

}  // namespace

std::string CommandReference(const CommandTable& table, const CommandTable* standard) {
  std::string out =
      "# Vantrel command reference\n\n"
      "The movie calls a command with fscommand(\"vantrel.<command>\", arguments); the name may\n"
      "be written in any letter case. Arguments are one text split at commas and counted from 1.\n"
      "A resolved argument is a literal (double-quoted texts and variable names joined by \"&\",\n"
      "\"@amp@\" for an ampersand) or else the name of the movie variable holding the value; a "
      "name\n"
      "argument names the variable that receives a result; an as-written argument is taken as it\n"
      "stands. Results are texts written into movie variables.\n";
  AppendFamilies(out, table, "vantrel.");
  // Standard commands are listed without the prefix, as they are called.
  if (standard != nullptr) AppendFamilies(out, *standard, "");
  return out;
}

}  // namespace vantrel
