#include "core/player/sort_order.h"

#include <utility>

namespace vantrel::player {
namespace {

using Compare = std::function<int(size_t, size_t)>;

class QuickSort {
 public:
  QuickSort(std::vector<size_t>& order, const Compare& compare) : o_(order), compare_(compare) {}

  // Sorts o_[low..high]; recursion takes the smaller part so the depth stays logarithmic.
  void Sort(ptrdiff_t low, ptrdiff_t high) {
    while (high - low + 1 > 3) {
      ptrdiff_t pivot = Partition(low, high);
      if (pivot - low < high - pivot) {
        Sort(low, pivot - 1);
        low = pivot + 1;
      } else {
        Sort(pivot + 1, high);
        high = pivot - 1;
      }
    }
    Insert(low, high);
  }

 private:
  int Cmp(ptrdiff_t a, ptrdiff_t b) { return compare_(o_[a], o_[b]); }
  void Swap(ptrdiff_t a, ptrdiff_t b) { std::swap(o_[a], o_[b]); }

  void Insert(ptrdiff_t low, ptrdiff_t high) {
    for (ptrdiff_t i = low + 1; i <= high; ++i)
      for (ptrdiff_t j = i; j > low && Cmp(j - 1, j) > 0; --j) Swap(j - 1, j);
  }

  // Moves the middle item to the front as the pivot, gathers the items not above it on the
  // left and those not below it on the right, and puts the pivot between them.
  ptrdiff_t Partition(ptrdiff_t low, ptrdiff_t high) {
    Swap(low, low + (high - low + 1) / 2);
    ptrdiff_t left = low, right = high + 1;
    while (true) {
      do ++left;
      while (left < right && Cmp(left, low) <= 0);
      do --right;
      while (right > low && Cmp(right, low) >= 0);
      if (right < left) break;
      Swap(left, right);
    }
    Swap(low, right);
    return right;
  }

  std::vector<size_t>& o_;
  const Compare& compare_;
};

}  // namespace

std::vector<size_t> PlayerSortOrder(size_t count, const Compare& compare) {
  std::vector<size_t> order(count);
  for (size_t i = 0; i < count; ++i) order[i] = i;
  if (count > 1) QuickSort(order, compare).Sort(0, static_cast<ptrdiff_t>(count) - 1);
  return order;
}

}  // namespace vantrel::player
