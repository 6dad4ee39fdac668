// Small helpers over the host's design-data collections, which answer a count and an item by
// index through two safecall operations.
#pragma once

#include <vector>

#include "base/SafeCall.h"

namespace qw {

/// The items of a collection, index 0 up to its count minus 1; none for a nil owner.
///   for (const ComPtr<INet>& Wire : DMItems(Bus, &IBus::DM_WireCount, &IBus::DM_Wires)) ...
template <class O, class C, class T>
std::vector<ComPtr<T>> DMItems(const O& Owner, HRESULT (C::*Count)(Integer*), HRESULT (C::*At)(Integer, T**)) {
  std::vector<ComPtr<T>> Result;
  C* Self = detail::RawIntf(Owner);
  if (!Self) return Result;
  const Integer N = OleCheck(Count, Self);
  if (N > 0) Result.reserve(size_t(N));
  for (Integer I = 0; I < N; ++I) Result.push_back(OleCheck(At, Self, I));
  return Result;
}

}  // namespace qw
