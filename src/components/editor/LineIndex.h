// The line index: where each line starts, kept in step with every edit. Finding a line is a binary
// search; an edit shifts the later starts lazily (one pending shift that moves with the edits), so
// typing on one line costs O(1) however long the text is.
#pragma once

#include <vector>

#include "components/editor/GapBuffer.h"

namespace qw::ed {

class TLineIndex {
public:
  TLineIndex();

  /// Lines: a text without a line break has one.
  Integer Count() const { return FStarts.Length() - 1; }
  /// Where line Line starts; Start(Count()) is the text's length.
  Integer Start(Integer Line) const {
    Integer V = FStarts[Line];
    return Line > FStepLine ? V + FStepLength : V;
  }
  /// The line holding Pos (the last line for the text's length).
  Integer LineOf(Integer Pos) const;

  /// Text of Length bytes went in at Pos; Breaks are the positions (after the insert) of the line
  /// breaks it brought, in order.
  void Inserted(Integer Pos, Integer Length, const Integer* Breaks, Integer BreakCount);
  /// The bytes [Pos, Pos + Length) went; the lines whose breaks they held join.
  void Deleted(Integer Pos, Integer Length);
  /// Replaces everything: the line starts after each break (ascending), for a text of TextLength.
  void Reset(const std::vector<Integer>& StartsAfterBreaks, Integer TextLength);
  void Reset(Integer TextLength) { Reset({}, TextLength); }
  /// The same for Breaks line breaks whose starts Each hands, in order, to the adder it gets.
  template <class F>
  void Reset(Integer TextLength, Integer Breaks, F Each) {
    FStarts.Release();
    FStarts.Reserve(Breaks + 2);
    Integer Zero = 0;
    FStarts.Insert(0, &Zero, 1);
    Each([this](Integer Start) { FStarts.Insert(FStarts.Length(), &Start, 1); });
    FStarts.Insert(FStarts.Length(), &TextLength, 1);
    FStepLine = 0;
    FStepLength = 0;
  }
  size_t Capacity() const { return FStarts.Capacity(); }

private:
  void Shift(Integer Line, Integer Delta);
  void ApplyStep(Integer UpTo);
  void BackStep(Integer DownTo);
  void InsertStart(Integer Line, Integer Pos);

  // Line starts, and one more entry for the end. Entries after FStepLine still lack FStepLength.
  TGapBuffer<Integer> FStarts;
  Integer FStepLine = 0;
  Integer FStepLength = 0;
};

}  // namespace qw::ed
