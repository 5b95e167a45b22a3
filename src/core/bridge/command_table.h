#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/bridge/command_host.h"

namespace vantrel {

// One movie command: what dispatches it and what its reference entry tells movie authors.
// The texts are views: a family keeps its entries in static constants.
struct CommandEntry {
  std::string_view name;         // lower case, without the "vantrel." prefix
  std::string_view arguments;    // arguments by number with their modes; "none" when it takes none
  std::string_view result;       // what it writes back into the movie; empty when nothing
  std::string_view description;  // one line
  CommandHandler handler;
  int secretArgument =
      0;  // the argument that holds a password, hidden in the error report; 0: none
};

// The single ordered list of every command. Each family adds its entries with one
// registration function; lookup compares lower-case forms, the first entry in table order wins.
class CommandTable {
 public:
  struct Family {
    std::string_view title;
    std::size_t first;
    std::size_t count;
  };

  // The entries and their texts must outlive the table.
  void AddFamily(std::string_view title, std::span<const CommandEntry> entries);

  // The entry whose lower-case name equals the lower-case form of `name`, or null.
  const CommandEntry* Find(std::string_view name) const;

  const std::vector<CommandEntry>& Entries() const { return entries_; }
  const std::vector<Family>& Families() const { return families_; }

 private:
  void Index(std::uint32_t entry);

  std::vector<CommandEntry> entries_;
  std::vector<Family> families_;
  // Open-addressed hash of the lower-case names: entry index + 1, 0 for a free slot. Twice as
  // many slots as entries, a power of two.
  std::vector<std::uint32_t> slots_;
};

// Problems that make a table unfit to dispatch: names that are empty, not lower case or given
// twice. Empty when the table is sound.
std::vector<std::string> TableProblems(const CommandTable& table);

// The movie authors' command reference in Markdown, one section per family, in table order;
// then the families of `standard`, the commands called without the "vantrel." prefix, if given.
std::string CommandReference(const CommandTable& table, const CommandTable* standard = nullptr);

}  // namespace vantrel
