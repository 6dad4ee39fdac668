// A gap buffer: one array with a movable hole, so that a run of inserts or deletes at one place
// costs O(1) each once the hole is there. Text, styles and line starts are kept in these.
#pragma once

#include <algorithm>
#include <cstring>
#include <memory>
#include <type_traits>

#include "base/Types.h"
#include "components/editor/LargeBlock.h"

namespace qw::ed {

/// Elements are trivially copyable. Storage is not cleared when it grows, so pages that are never
/// written (styles of text nobody looked at) cost no memory.
template <class T>
class TGapBuffer {
  static_assert(std::is_trivially_copyable_v<T>);

public:
  TGapBuffer() = default;
  TGapBuffer(TGapBuffer&&) noexcept = default;
  TGapBuffer& operator=(TGapBuffer&&) noexcept = default;

  Integer Length() const { return FLength; }
  bool Empty() const { return FLength == 0; }

  T operator[](Integer Pos) const { return Pos < FPart1 ? FBody[Pos] : FBody[Pos + FGap]; }
  T& At(Integer Pos) { return Pos < FPart1 ? FBody[Pos] : FBody[Pos + FGap]; }

  /// Makes room for at least Count elements in all without moving them again.
  void Reserve(Integer Count) {
    if (Count > FLength + FGap) Grow(Count - FLength);
  }

  void Insert(Integer Pos, const T* Items, Integer Count) {
    if (Count <= 0) return;
    Prepare(Pos, Count);
    std::memcpy(FBody.get() + FPart1, Items, sizeof(T) * size_t(Count));
    Inserted(Count);
  }
  void InsertValue(Integer Pos, Integer Count, T Value) {
    if (Count <= 0) return;
    Prepare(Pos, Count);
    std::fill_n(FBody.get() + FPart1, Count, Value);
    Inserted(Count);
  }
  /// Room for Count elements at Pos, uninitialised; the caller fills them through At.
  void InsertSpace(Integer Pos, Integer Count) {
    if (Count <= 0) return;
    Prepare(Pos, Count);
    Inserted(Count);
  }
  void Delete(Integer Pos, Integer Count) {
    if (Count <= 0) return;
    if (Pos == 0 && Count == FLength) {
      Clear();
      return;
    }
    MoveGap(Pos);
    FGap += Count;
    FLength -= Count;
  }
  void Clear() {
    FGap += FLength;
    FLength = 0;
    FPart1 = 0;
  }
  /// Drops the storage too.
  void Release() {
    FBody.reset();
    FLength = FPart1 = FGap = 0;
  }

  /// Copies Count elements from Pos into Out.
  void Get(T* Out, Integer Pos, Integer Count) const {
    if (Count <= 0) return;
    Integer N1 = std::clamp(FPart1 - Pos, 0, Count);
    if (N1) std::memcpy(Out, FBody.get() + Pos, sizeof(T) * size_t(N1));
    if (Count > N1) std::memcpy(Out + N1, FBody.get() + Pos + N1 + FGap, sizeof(T) * size_t(Count - N1));
  }
  /// Overwrites Count elements from Pos.
  void Set(Integer Pos, const T* Items, Integer Count) {
    if (Count <= 0) return;
    Integer N1 = std::clamp(FPart1 - Pos, 0, Count);
    if (N1) std::memcpy(FBody.get() + Pos, Items, sizeof(T) * size_t(N1));
    if (Count > N1) std::memcpy(FBody.get() + Pos + N1 + FGap, Items + N1, sizeof(T) * size_t(Count - N1));
  }
  /// Takes over a block of Capacity elements whose first Length are the content.
  void Adopt(TBlock<T> Body, Integer Length, Integer Capacity) {
    FBody = std::move(Body);
    FLength = FPart1 = Length;
    FGap = Capacity - Length;
  }
  /// A contiguous view of [Pos, Pos + Count): the gap is moved out of the range when it splits it.
  const T* RangePointer(Integer Pos, Integer Count) {
    if (Pos + Count <= FPart1) return FBody.get() + Pos;
    if (Pos >= FPart1) return FBody.get() + Pos + FGap;
    MoveGap(Pos);
    return FBody.get() + Pos + FGap;
  }
  /// The two pieces around the gap, for scans that must not move it.
  const T* Part1() const { return FBody.get(); }
  Integer Part1Length() const { return FPart1; }
  const T* Part2() const { return FBody.get() + FPart1 + FGap; }
  Integer Part2Length() const { return FLength - FPart1; }
  /// Bytes held (gap included).
  size_t Capacity() const { return size_t(FLength + FGap) * sizeof(T); }

private:
  void MoveGap(Integer Pos) {
    if (Pos == FPart1) return;
    T* B = FBody.get();
    if (Pos < FPart1) std::memmove(B + Pos + FGap, B + Pos, sizeof(T) * size_t(FPart1 - Pos));
    else std::memmove(B + FPart1, B + FPart1 + FGap, sizeof(T) * size_t(Pos - FPart1));
    FPart1 = Pos;
  }
  void Grow(Integer Need) {
    // Half as much again as the text will hold: a file loaded piece by piece moves O(n) bytes,
    // and the first edit after a load finds its room.
    Integer Total = FLength + Need;
    Integer NewSize = Total + std::max(Total / 2, Integer(256));
    TBlock<T> Body = NewBlock<T>(size_t(NewSize));
    Integer Part2 = FLength - FPart1;
    if (FBody) {
      std::memcpy(Body.get(), FBody.get(), sizeof(T) * size_t(FPart1));
      std::memcpy(Body.get() + NewSize - Part2, FBody.get() + FPart1 + FGap, sizeof(T) * size_t(Part2));
    }
    FBody = std::move(Body);
    FGap = NewSize - FLength;
  }
  void Prepare(Integer Pos, Integer Count) {
    if (Count > FGap) Grow(Count);
    MoveGap(Pos);
  }
  void Inserted(Integer Count) {
    FPart1 += Count;
    FGap -= Count;
    FLength += Count;
  }

  TBlock<T> FBody;
  Integer FLength = 0;  // elements held
  Integer FPart1 = 0;   // elements before the gap
  Integer FGap = 0;     // size of the gap
};

}  // namespace qw::ed
