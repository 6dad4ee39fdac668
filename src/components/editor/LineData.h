// Per-line data of a source: the line styles (marks) and the change marks of each line, kept in
// step with line inserts and removals, and stored only once a line has any. Private to
// src/components/editor/.
#pragma once

#include "components/editor/GapBuffer.h"

namespace qw::ed {

/// One value per line, default until set; no storage while every line has the default.
template <class T>
class TLineArray {
public:
  T Get(Integer Line) const { return Line >= 0 && Line < FData.Length() ? FData[Line] : T{}; }
  void Set(Integer Line, T Value, Integer LineCount) {
    if (FData.Length() == 0) {
      if (Value == T{}) return;
      FData.InsertValue(0, LineCount, T{});
    }
    if (Line >= 0 && Line < FData.Length()) FData.At(Line) = Value;
  }
  bool Allocated() const { return FData.Length() > 0; }
  /// Count default lines go in before Line.
  void Inserted(Integer Line, Integer Count) {
    if (FData.Length()) FData.InsertValue(Line, Count, T{});
  }
  /// Count lines from Line go; Merge combines each into the line Into (when Into >= 0).
  template <class F>
  void Removed(Integer Line, Integer Count, Integer Into, F Merge) {
    if (!FData.Length()) return;
    if (Into >= 0) {
      T V = FData[Into];
      for (Integer I = 0; I < Count; ++I) V = Merge(V, FData[Line + I]);
      FData.At(Into) = V;
    }
    FData.Delete(Line, Count);
  }
  void Clear() { FData.Release(); }

private:
  TGapBuffer<T> FData;
};

struct TLineArrays {
  TLineArray<Cardinal> Styles;
  TLineArray<Byte> Flags;
};

}  // namespace qw::ed
