// The line index: line starts in a gap buffer with one lazily applied shift.
#include "components/editor/LineIndex.h"

namespace qw::ed {

TLineIndex::TLineIndex() { Reset(0); }

void TLineIndex::Reset(const std::vector<Integer>& StartsAfterBreaks, Integer TextLength) {
  FStarts.Release();
  FStarts.Reserve(Integer(StartsAfterBreaks.size()) + 2);
  Integer Zero = 0;
  FStarts.Insert(0, &Zero, 1);
  FStarts.Insert(1, StartsAfterBreaks.data(), Integer(StartsAfterBreaks.size()));
  FStarts.Insert(FStarts.Length(), &TextLength, 1);
  FStepLine = 0;
  FStepLength = 0;
}

Integer TLineIndex::LineOf(Integer Pos) const {
  Integer Lines = Count();
  if (Pos >= Start(Lines)) return Lines - 1;
  Integer Lo = 0, Hi = Lines - 1;  // Start(Lo) <= Pos < Start(Hi + 1)
  while (Lo < Hi) {
    Integer Mid = (Lo + Hi + 1) / 2;
    if (Start(Mid) <= Pos) Lo = Mid;
    else Hi = Mid - 1;
  }
  return Lo;
}

void TLineIndex::ApplyStep(Integer UpTo) {
  Integer Last = FStarts.Length() - 1;
  UpTo = std::min(UpTo, Last);
  for (Integer I = FStepLine + 1; I <= UpTo; ++I) FStarts.At(I) += FStepLength;
  FStepLine = UpTo;
  if (FStepLine >= Last) {
    FStepLine = Last;
    FStepLength = 0;
  }
}

void TLineIndex::BackStep(Integer DownTo) {
  for (Integer I = FStepLine; I > DownTo; --I) FStarts.At(I) -= FStepLength;
  FStepLine = DownTo;
}

void TLineIndex::Shift(Integer Line, Integer Delta) {
  if (FStepLength == 0) {
    FStepLine = Line;
    FStepLength = Delta;
    return;
  }
  if (Line >= FStepLine) {
    ApplyStep(Line);
    FStepLength += Delta;
  } else if (Line >= FStepLine - FStarts.Length() / 10) {
    // Close behind the pending shift (typing moved up a few lines): take it back over the gap.
    BackStep(Line);
    FStepLength += Delta;
  } else {
    ApplyStep(FStarts.Length() - 1);
    FStepLine = Line;
    FStepLength = Delta;
  }
  if (FStepLine >= FStarts.Length() - 1) FStepLength = 0;
}

void TLineIndex::InsertStart(Integer Line, Integer Pos) {
  // An entry past the pending shift is stored without it, like its neighbours.
  Integer Raw = Line > FStepLine ? Pos - FStepLength : Pos;
  FStarts.Insert(Line, &Raw, 1);
  if (Line <= FStepLine) ++FStepLine;
}

void TLineIndex::Inserted(Integer Pos, Integer Length, const Integer* Breaks, Integer BreakCount) {
  if (Length <= 0) return;
  Integer Line = LineOf(Pos);
  Shift(Line, Length);
  for (Integer I = 0; I < BreakCount; ++I) InsertStart(Line + 1 + I, Breaks[I] + 1);
}

void TLineIndex::Deleted(Integer Pos, Integer Length) {
  if (Length <= 0) return;
  Integer First = LineOf(Pos), Last = LineOf(Pos + Length);
  Integer Joined = Last - First;
  if (Joined > 0) {
    // The starts of lines First+1..Last lay inside the deleted bytes.
    FStarts.Delete(First + 1, Joined);
    if (FStepLine >= First + 1 + Joined) FStepLine -= Joined;
    else if (FStepLine > First) FStepLine = First;
  }
  Shift(First, -Length);
}

}  // namespace qw::ed
