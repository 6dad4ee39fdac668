// Sorting for an order that outside code decides.
#pragma once

#include <algorithm>
#include <vector>

namespace qw {

/// A stable merge sort of Items by Less for an order that outside code decides (a script's
/// compare handler): Less may answer inconsistently, raise or change Items. The items are sorted
/// in a copy that takes their place only once the sort has ended, so an error leaves them as they
/// were, and every step stays within the list whatever Less answers. A Less that changed Items
/// (an item freed leaves its list) keeps its change: answers false, the list unsorted.
template <class T, class TLess>
bool SortWhole(std::vector<T>& Items, TLess&& Less) {
  const size_t N = Items.size();
  if (N < 2) return true;
  const std::vector<T> Before(Items);
  std::vector<T> From(Items), To(N);
  for (size_t Width = 1; Width < N; Width *= 2) {
    for (size_t L = 0; L < N; L += 2 * Width) {
      const size_t M = std::min(L + Width, N), R = std::min(L + 2 * Width, N);
      size_t I = L, J = M, K = L;
      // The right run's item goes first only when it is strictly less: equal items keep their order.
      while (I < M && J < R) To[K++] = Less(From[J], From[I]) ? From[J++] : From[I++];
      while (I < M) To[K++] = From[I++];
      while (J < R) To[K++] = From[J++];
    }
    From.swap(To);
  }
  if (Items != Before) return false;
  Items.swap(From);
  return true;
}

}  // namespace qw
