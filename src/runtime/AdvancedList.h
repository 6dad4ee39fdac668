// Lists kept in the order of a caller's compare routine that decide once what adding an equal
// item does (ignore it, accept it in front of its equals, or raise). Without a compare routine
// they are plain lists in order of adding. Neither owns its items.
#pragma once

#include <functional>

#include "base/InterfaceList.h"
#include "base/Lists.h"

namespace qw {

/// Compares the item already in the list (first) with the item being placed (second).
using TAdvancedInterfaceCompare = int (*)(IInterface* Item1, IInterface* Item2);

class TAdvancedList : public TList {
  QW_CLASS(TAdvancedList, TList)
public:
  /// No compare routine, capacity 16, duplicates accepted.
  TAdvancedList();
  /// CreateSorted.
  TAdvancedList(TListSortCompare Compare, TDuplicates Duplicates, Integer InitialCapacity);

  /// The item's index, or -1 for nil; with dupError an equal item raises EListError
  /// "Attempt to add duplicate value".
  Integer Add(void* Item);
  /// Binary search: Index is the equal item (the first of them with dupAccept) or where Item
  /// would go. False at once, Index untouched, without a compare routine.
  bool Find(void* Item, Integer& Index) const;
  /// Calls Action for each item in index order; Action must not add or remove items.
  void ForEach(const std::function<void(void*)>& Action);
  /// Frees every item that is not nil as an object, then empties the list.
  void FreeAndClear();

  TDuplicates Duplicates() const { return FDuplicates; }
  TListSortCompare Compare() const { return FCompare; }

private:
  TDuplicates FDuplicates = dupAccept;
  TListSortCompare FCompare = nullptr;
};

class TAdvancedInterfaceList : public TInterfaceList {
  QW_CLASS(TAdvancedInterfaceList, TInterfaceList)
public:
  TAdvancedInterfaceList() = default;
  TAdvancedInterfaceList(TAdvancedInterfaceCompare Compare, TDuplicates Duplicates, Integer InitialCapacity);

  /// As TAdvancedList::Add.
  Integer Add(IInterface* Item) override;
  bool Find(IInterface* Item, Integer& Index);

private:
  TDuplicates FDuplicates = dupAccept;
  TAdvancedInterfaceCompare FCompare = nullptr;
};

}  // namespace qw
