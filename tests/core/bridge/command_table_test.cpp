/*
 * Tests CommandTable: the name problems TableProblems reports, lookup with Find, the order of
 * families and entries, and the Markdown reference that CommandReference writes. BridgeTable
 * builds its table with RegisterDispatchCommands, while the other tests build small tables from
 * static CommandEntry arrays added with AddFamily, whose fields are name, arguments, writes-back,
 * description and handler.
 */
#include "core/bridge/command_table.h"

#include <gtest/gtest.h>

#include "core/bridge/dispatch_commands.h"

namespace vantrel {
namespace {

// Two handlers with distinct addresses, so entries that use them differ beyond their description.
void Nothing(Call&) {}
void Other(Call&) {}

CommandTable BridgeTable() {
  CommandTable table;
  RegisterDispatchCommands(table);
  return table;
}

TEST(CommandTable, EveryNameIsUniqueAndLowerCase) {
  const CommandTable table = BridgeTable();
  ASSERT_FALSE(table.Entries().empty());
  const std::vector<std::string> problems = TableProblems(table);
  // gtest evaluates the streamed message only on failure, so front() is reached only when problems
  // is not empty.
  EXPECT_TRUE(problems.empty()) << problems.front();
}

TEST(CommandTable, ProblemsAreFound) {
  static constexpr CommandEntry kBad[] = {
      {"same", "none", "", "one", Nothing},       {"Upper", "none", "", "two", Nothing},
      {"SAME", "none", "", "three", Nothing},     {"", "none", "", "four", Nothing},
      {"nohandler", "none", "", "five", nullptr},
  };
  CommandTable table;
  table.AddFamily("Bad", kBad);
  // Problems come in entry order, with each entry's case check before its duplicate check: "SAME"
  // is both upper case and a repeat of "same" once case is ignored, and the empty name is reported
  // only as nameless.
  EXPECT_EQ(TableProblems(table),
            (std::vector<std::string>{"\"Upper\" is not lower case", "\"SAME\" is not lower case",
                                      "\"SAME\" is listed twice", "a command without a name",
                                      "\"nohandler\" has no handler"}));
}

TEST(CommandTable, FindsByLowerCaseFormInTableOrder) {
  static constexpr CommandEntry kFirst[] = {
      {"zeta", "none", "", "z", Nothing},
      {"alpha", "none", "", "a", Nothing},
  };
  static constexpr CommandEntry kSecond[] = {
      {"alpha", "none", "", "later duplicate", Other},
      {"mid_name", "none", "", "m", Other},
  };
  CommandTable table;
  table.AddFamily("First", kFirst);
  table.AddFamily("Second", kSecond);
  struct {
    std::string_view query;
    std::string_view description;
  } const cases[] = {{"zeta", "z"},  {"ZETA", "z"},     {"Alpha", "a"},
                     {"alpha", "a"}, {"MID_Name", "m"}, {"mid_name", "m"}};
  for (const auto& c : cases) {
    const CommandEntry* entry = table.Find(c.query);
    ASSERT_NE(entry, nullptr) << c.query;
    EXPECT_EQ(entry->description, c.description) << c.query;
  }
  // Only whole names match: prefixes, longer names, a space in place of the underscore, a trailing
  // space and a non-ASCII byte all find nothing.
  for (std::string_view missing : {"", "alph", "alphaa", "mid name", "zeta ", "\xC1lpha"}) {
    EXPECT_EQ(table.Find(missing), nullptr) << missing;
  }
}

TEST(CommandTable, KeepsFamiliesInOrder) {
  const CommandTable table = BridgeTable();
  ASSERT_EQ(table.Families().size(), 1u);
  EXPECT_EQ(table.Families()[0].title, "Error handling");
  std::vector<std::string_view> names;
  for (const CommandEntry& entry : table.Entries()) names.push_back(entry.name);
  // The bridge table's three commands appear in registration order.
  EXPECT_EQ(names, (std::vector<std::string_view>{"traperrors", "showerrors", "other"}));
}

TEST(CommandReference, ListsEveryCommandOfEveryFamily) {
  static constexpr CommandEntry kFamily[] = {
      {"loadfromfile", "1 file (resolved), 2 name", "2: the file's text", "Reads a text file.",
       Nothing},
      {"pipe", "1 a|b (resolved)", "", "Shows | in a cell.", Nothing},
  };
  CommandTable table;
  table.AddFamily("Files", kFamily);
  const std::string reference = CommandReference(table);
  // rfind from position 0 checks that the reference starts with its title.
  EXPECT_EQ(reference.rfind("# Vantrel command reference\n", 0), 0u);
  // Each family becomes a section with a four-column table, in which pipes are escaped with a
  // backslash and an empty writes-back shows as "nothing".
  const std::string expectedSection =
      "\n## Files\n\n"
      "| Command | Arguments | Writes back | Description |\n"
      "|---|---|---|---|\n"
      "| `vantrel.loadfromfile` | 1 file (resolved), 2 name | 2: the file's text | Reads a text "
      "file. |\n"
      "| `vantrel.pipe` | 1 a\\|b (resolved) | nothing | Shows \\| in a cell. |\n";
  EXPECT_NE(reference.find(expectedSection), std::string::npos) << reference;
  // The last family's section ends the reference.
  EXPECT_EQ(reference.substr(reference.size() - expectedSection.size()), expectedSection);
}

TEST(CommandReference, ListsTheStandardCommandsWithoutThePrefixAfterTheOthers) {
  static constexpr CommandEntry kFiles[] = {
      {"loadfromfile", "1 file (resolved), 2 name", "", "Reads a text file.", Nothing}};
  static constexpr CommandEntry kStandard[] = {{"quit", "none", "", "Closes.", Nothing}};
  CommandTable table, standard;
  table.AddFamily("Files", kFiles);
  standard.AddFamily("Standard", kStandard);
  const std::string reference = CommandReference(table, &standard);
  const std::size_t files = reference.find("| `vantrel.loadfromfile` |");
  const std::size_t quit = reference.find("\n## Standard\n\n| Command | Arguments | Writes back | "
                                          "Description |\n|---|---|---|---|\n"
                                          "| `quit` | none | nothing | Closes. |\n");
  ASSERT_NE(files, std::string::npos) << reference;
  ASSERT_NE(quit, std::string::npos) << reference;
  EXPECT_LT(files, quit);
  // Standard commands are listed by bare name, never with the vantrel. prefix.
  EXPECT_EQ(reference.find("vantrel.quit"), std::string::npos);
}

TEST(CommandReference, CoversTheBridgeTable) {
  const std::string reference = CommandReference(BridgeTable());
  for (std::string_view name : {"traperrors", "showerrors", "other"}) {
    // Each bridge command must have its own row in the reference.
    EXPECT_NE(reference.find("| `vantrel." + std::string(name) + "` |"), std::string::npos) << name;
  }
}

}  // namespace
}  // namespace vantrel
