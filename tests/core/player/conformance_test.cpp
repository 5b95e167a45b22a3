// Plays every movie of the ActionScript conformance corpus and compares its trace output with
// the expected output. Movies listed in conformance_known_failures.txt may differ (each line
// gives the cause); every other movie must match exactly. Listed movies that now pass are
// printed so that the list can be shrunk.
#include <gtest/gtest.h>

#include "../../conformance/corpus_runner.h"

namespace vantrel::conformance {
namespace {

std::filesystem::path Corpus() {
  return CorpusDir(VANTREL_SOURCE_DIR);
}

std::vector<std::string> CorpusNames() {
  std::vector<std::string> names;
  if (!std::filesystem::exists(Corpus() / "INDEX.tsv")) return {"corpus_absent"};
  for (const CorpusEntry& entry : ReadIndex(Corpus())) names.push_back(entry.name);
  return names;
}

const std::map<std::string, std::string>& KnownFailures() {
  static const auto known = ReadKnownFailures(std::filesystem::path(VANTREL_SOURCE_DIR) / "tests" /
                                              "core" / "player" / "conformance_known_failures.txt");
  return known;
}

class Conformance : public ::testing::TestWithParam<std::string> {};

TEST_P(Conformance, TraceOutputMatches) {
  if (!std::filesystem::exists(Corpus() / "INDEX.tsv")) GTEST_SKIP() << "no corpus at " << Corpus();
  const std::string& name = GetParam();
  CorpusResult result = RunCorpusMovie(Corpus() / name);
  auto known = KnownFailures().find(name);
  if (known != KnownFailures().end()) {
    if (result.passed)
      std::printf(
          "[ NOW PASS ] %s is listed as a known failure but matches: remove it from the list\n",
          name.c_str());
    else
      GTEST_SKIP() << "known failure (" << known->second << "): " << result.detail;
    return;
  }
  EXPECT_TRUE(result.passed) << name << ": " << result.detail;
}

INSTANTIATE_TEST_SUITE_P(Corpus, Conformance, ::testing::ValuesIn(CorpusNames()),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace vantrel::conformance
