// Prints the corpus pass rate per group and tier, and each failing movie with its first
// difference. Usage: conformance_report [corpus-dir] [movie-name]
#include <cstdio>
#include <map>

#include "corpus_runner.h"

using namespace vantrel::conformance;

int main(int argc, char** argv) {
  // The first argument overrides the corpus directory; otherwise CorpusDir uses
  // VANTREL_AVM1_CORPUS or the path next to the source tree.
  std::filesystem::path dir =
      argc > 1 ? std::filesystem::path(argv[1]) : CorpusDir(VANTREL_SOURCE_DIR);
  std::string only = argc > 2 ? argv[2] : "";
  if (!std::filesystem::exists(dir / "INDEX.tsv")) {
    std::printf("no corpus at %s\n", dir.string().c_str());
    return 1;
  }
  // Each pair holds passes first and runs second, counted per group and tier and per group alone.
  std::map<std::string, std::pair<int, int>> byGroupTier, byGroup;
  int passed = 0, total = 0;
  for (const CorpusEntry& entry : ReadIndex(dir)) {
    if (!only.empty() && entry.name != only) continue;
    // When one movie is named, its raw trace output is printed first, and then it is played again
    // for the comparison.
    if (!only.empty()) std::printf("%s", PlayMovie(dir / entry.name).c_str());
    CorpusResult result = RunCorpusMovie(dir / entry.name);
    auto count = [&](std::pair<int, int>& c) {
      c.second++;
      if (result.passed) c.first++;
    };
    // Keys read "group tier (reference)", and std::map prints them sorted by that text.
    count(byGroupTier[entry.group + " " + entry.tier + " (" + entry.reference + ")"]);
    count(byGroup[entry.group]);
    ++total;
    if (result.passed)
      ++passed;
    else
      std::printf("FAIL %-40s %s %s  %s\n", entry.name.c_str(), entry.group.c_str(),
                  entry.tier.c_str(), result.detail.c_str());
  }
  for (auto& [key, c] : byGroupTier)
    std::printf("%-28s %3d / %3d\n", key.c_str(), c.first, c.second);
  for (auto& [key, c] : byGroup)
    std::printf("group %-22s %3d / %3d\n", key.c_str(), c.first, c.second);
  std::printf("all %25d / %3d\n", passed, total);
  return 0;
}
