// The dispatcher's own cost per call: name lookup over a table of the full command count,
// the call object, the argument splitting and the failure path, with handlers that do nothing.
#include <cstdio>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "core/bridge/call.h"
#include "core/bridge/command_table.h"
#include "core/bridge/dispatch.h"
#include "core/bridge/dispatch_commands.h"
#include "core/failure.h"

namespace {

using namespace vantrel;

constexpr int kTableSize = 400;  // about the number of commands of the finished program

class NullHost : public CommandHost {
 public:
  std::string GetVariable(std::string_view name) override {
    if (name == "missing") throw Failure("Unspecified error");
    return "value";
  }
  void SetVariable(std::string_view, std::string_view) override {}
  int FrameNum() override { return 0; }
  ErrorChoice ShowErrorReport(const std::string&) override { return ErrorChoice::kIgnore; }
  void Terminate() override {}
};

void NoOp(Call&) {}

// The real families that build natively, padded with no-op entries up to the full size.
struct BenchTable {
  BenchTable() {
    RegisterDispatchCommands(table);
    const int real = static_cast<int>(table.Entries().size());
    for (int i = real; i < kTableSize; ++i)
      names.push_back("family" + std::to_string(i % 23) + "_command" + std::to_string(i));
    for (const std::string& name : names) padding.push_back({name, "none", "", "padding", NoOp});
    table.AddFamily("Padding", padding);
    for (const CommandEntry& entry : table.Entries()) {
      std::string mixed = "Vantrel." + std::string(entry.name);
      mixed[8] = static_cast<char>(mixed[8] - 'a' + 'A');
      calls.push_back(mixed);
    }
  }
  CommandTable table;
  std::vector<std::string> names;
  std::vector<CommandEntry> padding;
  std::vector<std::string> calls;
};

// Processor time, not wall time: the figures stay meaningful on a machine shared with builds.
template <typename Body>
void Measure(const char* what, int iterations, Body body) {
  const std::clock_t start = std::clock();
  for (int i = 0; i < iterations; ++i) body(i);
  const double seconds = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
  std::printf("%-58s %9.1f ns/call\n", what, seconds * 1e9 / iterations);
}

}  // namespace

int main() {
  BenchTable bench;
  NullHost host;
  DispatchState state;
  const int tableSize = static_cast<int>(bench.calls.size());
  constexpr int kIterations = 2'000'000;
  std::printf("table: %d commands (%zu registered natively, the rest no-op padding)\n", tableSize,
              bench.table.Entries().size() - bench.padding.size());

  Measure("every name of the table in turn, no-op handler", kIterations, [&](int i) {
    const std::string& command = bench.calls[i % tableSize];
    Dispatch(bench.table, host, state, command, "");
  });
  Measure("unknown name", kIterations,
          [&](int) { Dispatch(bench.table, host, state, "vantrel.nosuchcommand", "a,b,c"); });
  Measure("name without the vantrel. prefix", kIterations,
          [&](int) { Dispatch(bench.table, host, state, "quit", ""); });
  Measure("\"other\" with three quoted arguments", kIterations, [&](int) {
    Dispatch(bench.table, host, state, "vantrel.other", "\"first\",\"second\",\"third\"");
  });
  Measure("\"other\" with three variable arguments", kIterations,
          [&](int) { Dispatch(bench.table, host, state, "vantrel.other", "first,second,third"); });
  Measure("\"other\" failing on a missing variable (report ignored)", kIterations / 10,
          [&](int) { Dispatch(bench.table, host, state, "vantrel.other", "\"a\",missing,\"c\""); });
  return 0;
}
