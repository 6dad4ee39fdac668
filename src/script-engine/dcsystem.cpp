#include "script-engine/dcsystem.h"

#include <algorithm>
#include <cstring>

#include "base/Exceptions.h"

namespace qw {

QW_CLASS_IMPL(TRecordList, "dcsystem")

// --- TRecordList -----------------------------------------------------------------------------

TRecordList::TRecordList(Integer RecordSize) : FRecordSize(std::max(RecordSize, 0)) {}

void TRecordList::CheckIndex(Integer Index) const {
  if (Index < 0 || Index >= FCount) throw Exception("List index out of bounds (%d)", {Index});
}

Integer TRecordList::Add(const void* Rec) {
  // A full list doubles, with 32 as the least: 0 grows to 32, 32 to 64. Growth comes before the
  // copy, so Rec must not point into this list.
  if (FCount >= FCapacity) SetCapacity(std::max({FCount, 2 * FCapacity, 32}));
  Byte* Dest = FData.data() + static_cast<size_t>(FCount) * static_cast<size_t>(FRecordSize);
  if (Rec) std::memcpy(Dest, Rec, static_cast<size_t>(FRecordSize));
  else std::memset(Dest, 0, static_cast<size_t>(FRecordSize));
  return FCount++;
}

void* TRecordList::GetItem(Integer Index) {
  CheckIndex(Index);
  return FData.data() + static_cast<size_t>(Index) * static_cast<size_t>(FRecordSize);
}

void TRecordList::Delete(Integer Index) {
  CheckIndex(Index);
  size_t Size = static_cast<size_t>(FRecordSize);
  Byte* At = FData.data() + static_cast<size_t>(Index) * Size;
  // Deleting the last record moves 0 bytes; the capacity stays.
  std::memmove(At, At + Size, static_cast<size_t>(FCount - Index - 1) * Size);
  --FCount;
}

void TRecordList::SetCount(Integer NewCount) {
  if (NewCount < 0) throw Exception("List index out of bounds (%d)", {NewCount});
  if (NewCount > FCapacity) SetCapacity(NewCount);
  // Delete and a lower count leave old bytes behind, so reused slots are zeroed here.
  if (NewCount > FCount)
    std::memset(FData.data() + static_cast<size_t>(FCount) * static_cast<size_t>(FRecordSize), 0,
                static_cast<size_t>(NewCount - FCount) * static_cast<size_t>(FRecordSize));
  FCount = NewCount;
}

void TRecordList::SetCapacity(Integer NewCapacity) {
  if (NewCapacity == FCapacity) return;
  // Shrinking below the records in use would lose them.
  if (NewCapacity < FCount) throw EListError("List capacity out of bounds (%d)", {NewCapacity});
  bool Shrinking = NewCapacity < FCapacity;
  FData.resize(static_cast<size_t>(NewCapacity) * static_cast<size_t>(FRecordSize));
  if (Shrinking) FData.shrink_to_fit();
  FCapacity = NewCapacity;
}

void TRecordList::Clear() {
  FData.clear();
  FData.shrink_to_fit();
  FCount = FCapacity = 0;
}

}  // namespace qw
