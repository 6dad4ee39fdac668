// The containers the script engine stands on: sorted pointer lists with overridable
// comparisons, a growable array of fixed-size records, a list of method pointers, the integer
// stack and the Variant stack of the virtual machine, and routines that empty, free, copy, sort
// and walk lists.
#pragma once

#include <vector>

#include "base/Com.h"

namespace qw {

/// A growable array of records of one fixed size.
class TRecordList : public TInterfacedObject {
  QW_CLASS(TRecordList, TInterfacedObject)
public:
  explicit TRecordList(Integer RecordSize);

  Integer RecordSize() const { return FRecordSize; }
  Integer Count() const { return FCount; }
  Integer Capacity() const { return FCapacity; }
  /// Appends a copy of RecordSize bytes from Rec (zeros for nullptr); answers its index.
  Integer Add(const void* Rec);
  /// Address of record Index; raises "List index out of bounds (%d)" outside 0..Count-1.
  void* GetItem(Integer Index);
  /// Removes record Index, moving the later ones down.
  void Delete(Integer Index);
  /// Makes room for NewCount records; new ones are zero-filled.
  void SetCount(Integer NewCount);
  void SetCapacity(Integer NewCapacity);
  /// Releases the storage.
  void Clear();

private:
  void CheckIndex(Integer Index) const;

  Integer FRecordSize;
  Integer FCount = 0;
  Integer FCapacity = 0;
  std::vector<Byte> FData;
};

}  // namespace qw
