/*
 * Checks PlayerSortOrder, which takes an item count and a three-way compare over item indices and
 * returns the indices in sorted order. Fixed cases pin the exact places of equal items, randomized
 * runs check that every size yields a sorted permutation, and a random compare checks that the
 * sort still ends. Each test builds its compare as a lambda over its own key vector, so only
 * indices pass through the sort.
 */
#include "core/player/sort_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace vantrel::player {
namespace {

// One expected order. The name also becomes the test's suffix through the instantiation's name
// generator, so names must be unique and valid as identifiers.
struct OrderCase {
  const char* name;
  std::vector<int> keys;
  // order[i] is the index of the item that ends up in place i: keys {2, 1} give {1, 0}.
  std::vector<size_t> order;  // the indices, first to last
};

// Where items compare equal, the player's quicksort decides their places. The cases with
// pairs of equal keys are the orders the player gives in the conformance corpus.
const OrderCase kOrderCases[] = {
    {"empty", {}, {}},
    {"one", {7}, {0}},
    {"two_in_order", {1, 2}, {0, 1}},
    {"two_reversed", {2, 1}, {1, 0}},
    {"two_equal_stay", {5, 5}, {0, 1}},
    {"three_by_insertion", {3, 1, 2}, {1, 2, 0}},
    {"equal_pairs_in_order_stay", {0, 0, 1, 1}, {0, 1, 2, 3}},
    {"middle_pivot_swaps_an_equal_pair", {1, 0, 0, 1}, {2, 1, 0, 3}},
    {"equal_ends_keep_their_order", {3, 2, 1, 0, 3}, {3, 2, 1, 0, 4}},
    {"all_equal_are_not_stable", {4, 4, 4, 4, 4}, {2, 3, 0, 1, 4}},
    {"descending_run", {6, 5, 4, 3, 2, 1}, {5, 4, 3, 2, 1, 0}},
};

class SortOrderTest : public ::testing::TestWithParam<OrderCase> {};

TEST_P(SortOrderTest, GivesThePlayersOrder) {
  const OrderCase& c = GetParam();
  // The compare answers -1, 0 or 1 by key, so equal keys reach the sort as 0 and their places
  // depend on the sort alone.
  auto order = PlayerSortOrder(c.keys.size(), [&](size_t a, size_t b) {
    return c.keys[a] < c.keys[b] ? -1 : (c.keys[a] > c.keys[b] ? 1 : 0);
  });
  EXPECT_EQ(order, c.order);
}

INSTANTIATE_TEST_SUITE_P(Keys, SortOrderTest, ::testing::ValuesIn(kOrderCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Takes the order by value so that sorting it leaves the caller's copy alone; after sorting, a
// permutation of n indices reads exactly 0..n-1, and any duplicate or missing index breaks that.
bool IsPermutation(std::vector<size_t> order) {
  std::sort(order.begin(), order.end());
  for (size_t i = 0; i < order.size(); ++i)
    if (order[i] != i) return false;
  return true;
}

TEST(SortOrder, SortsEverySizeWithFewAndManyDistinctKeys) {
  // A fixed seed keeps the keys the same from run to run, so a failure repeats.
  std::mt19937 random(12345);
  for (size_t count = 0; count < 70; ++count) {
    // Two or five distinct keys give long runs of equal items; a thousand gives mostly distinct
    // ones.
    for (int distinct : {2, 5, 1000}) {
      std::vector<int> keys(count);
      for (int& key : keys) key = static_cast<int>(random() % distinct);
      auto order = PlayerSortOrder(count, [&](size_t a, size_t b) {
        return keys[a] < keys[b] ? -1 : (keys[a] > keys[b] ? 1 : 0);
      });
      ASSERT_TRUE(IsPermutation(order)) << count;
      for (size_t i = 1; i < count; ++i)
        ASSERT_LE(keys[order[i - 1]], keys[order[i]]) << "size " << count << " at " << i;
    }
  }
}

// A script's compare function may answer anything; the sort still ends with every item.
TEST(SortOrder, InconsistentCompareStillEndsWithAPermutation) {
  std::mt19937 random(99);
  for (size_t count : {4u, 17u, 200u}) {
    size_t calls = 0;
    auto order = PlayerSortOrder(count, [&](size_t, size_t) {
      ++calls;
      return static_cast<int>(random() % 3) - 1;
    });
    EXPECT_TRUE(IsPermutation(order)) << count;
    // Bounds the compare calls below 2n² for each size, so a random answer cannot make the sort
    // loop without end.
    EXPECT_LT(calls, count * count * 2) << count;
  }
}

}  // namespace
}  // namespace vantrel::player
