#pragma once
#include <cstddef>
#include <functional>
#include <vector>

namespace vantrel::player {

// The order Array.sort and sortOn leave items in: compare(a, b) < 0 when item a goes first.
// This is the player's quicksort, so items that compare equal may change places: it takes
// the middle item as the pivot, scans in from both ends past items equal to the pivot, and
// finishes partitions of three items or fewer by insertion.
std::vector<size_t> PlayerSortOrder(size_t count,
                                    const std::function<int(size_t, size_t)>& compare);

}  // namespace vantrel::player
