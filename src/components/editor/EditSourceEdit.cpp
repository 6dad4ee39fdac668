// The editor source: editing with undo, the caret and the selection.
#include <algorithm>

#include "components/editor/EditSource.h"
#include "components/editor/Folding.h"
#include "components/editor/LineData.h"
#include "components/editor/Styler.h"
#include "components/editor/TextBuffer.h"

namespace qw {

using namespace ed;

namespace {

// Orders positions by line, then by column. It is strict: equal positions are not before each
// other, and the two shift helpers rely on that at their edges.
bool Before(TPoint A, TPoint B) { return A.Y < B.Y || (A.Y == B.Y && A.X < B.X); }

/// Moves a position for text inserted at At that now ends at End.
void ShiftForInsert(TPoint& P, TPoint At, TPoint End) {
  // A position exactly at the insertion point stays put, so the new text lands after it. The
  // exception is column 0 when the text brings a line break: the line is pushed down and a
  // bookmark on it goes along.
  if (P.Y == At.Y && (P.X > At.X || (P.X == At.X && At.X == 0 && End.Y > At.Y))) {
    P.X = End.X + (P.X - At.X);
    P.Y = End.Y;
  } else if (P.Y > At.Y) {
    P.Y += End.Y - At.Y;
  }
}

/// Moves a position for the text between A and B that went.
void ShiftForDelete(TPoint& P, TPoint A, TPoint B) {
  // Positions at or before the start of the deleted text are untouched; those inside it, or at its
  // end, fall back to its start.
  if (!Before(A, P)) return;
  if (!Before(B, P)) {
    P = A;
  } else if (P.Y == B.Y) {
    P.X = A.X + (P.X - B.X);
    P.Y = A.Y;
  } else {
    P.Y -= B.Y - A.Y;
  }
}

}  // namespace

// ---- Applying changes

void TEasyEditSource::ApplyInsert(Integer Pos, std::string_view Text) {
  // The start is worked out before the buffer changes and the end after it, since the end exists
  // only in the new text. Watchers are told last, when line data, marks, caret and styles already
  // fit the new text.
  TPoint At = PointOf(Pos);
  Integer Breaks = FBuffer->Insert(Pos, Text);
  TPoint End = PointOf(Pos + Integer(Text.size()));
  // A line break at a line's start pushes the line, and its marks, down.
  const Integer DataAt = At.X == 0 ? At.Y : At.Y + 1;
  if (Breaks) {
    FLineData->Styles.Inserted(DataAt, Breaks);
    FLineData->Flags.Inserted(DataAt, Breaks);
    FFolding->LinesInserted(DataAt, Breaks);
    FStyler->LinesInserted(At.Y, Breaks);
  }
  // Every line the insertion touched gets its change mark, which includes the line it started on
  // and the one it ended on.
  for (Integer L = At.Y; L <= End.Y; ++L) FLineData->Flags.Set(L, lfModified, LineCount());
  for (Integer I = 0; I < 10; ++I)
    if (FBookmarkSet[size_t(I)]) ShiftForInsert(FBookmarks[size_t(I)], At, End);
  for (TEditErrorMark& M : FErrorMarks) ShiftForInsert(M.Pos, At, End);
  ShiftForInsert(FCaret, At, End);
  ShiftForInsert(FAnchor, At, End);
  // The styler answers the last line it restyled. If that lies beyond the inserted text, as when a
  // comment opener changes the lines below, those lines get a styles notice of their own.
  Integer Restyled = FStyler->Restyle(At.Y, End.Y, std::max(FStyleHorizon, End.Y));
  Notify({ckText, At.Y, End.Y, Breaks, {}, Breaks ? DataAt : -1});
  if (Restyled > End.Y) Notify({ckStyles, End.Y + 1, Restyled, 0, {}});
  TEasyEditSourceStates S{csEdit, csParsingNeeded};
  if (Breaks) S.Include(csLineCountChanged);
  if (FInUndo) S.Include(csUndo);
  StateChanged(S);
}

// The counterpart of ApplyInsert, working on offsets. Nothing is recorded here: DoDelete does that
// before calling, and RunStep calls it directly so that undoing adds no history.
void TEasyEditSource::ApplyDelete(Integer Pos, Integer Count) {
  if (Count <= 0) return;
  // Both ends must be turned into positions while the text is still there; afterwards the second
  // offset would point at other text.
  TPoint A = PointOf(Pos), B = PointOf(Pos + Count);
  Integer Joined = B.Y - A.Y;
  FBuffer->Delete(Pos, Count);
  // Whole lines take their marks with them; otherwise the joined lines' marks stay on the line.
  const bool Whole = A.X == 0 && B.X == 0;
  const Integer From = Whole ? A.Y : A.Y + 1, Into = Whole ? -1 : A.Y;
  if (Joined) {
    auto Or = [](auto X, auto Y) { return decltype(X)(X | Y); };
    FLineData->Styles.Removed(From, Joined, Into, Or);
    FLineData->Flags.Removed(From, Joined, Into, Or);
    FFolding->LinesRemoved(From, Joined);
    FStyler->LinesRemoved(A.Y, Joined);
  }
  FLineData->Flags.Set(A.Y, lfModified, LineCount());
  for (Integer I = 0; I < 10; ++I)
    if (FBookmarkSet[size_t(I)]) ShiftForDelete(FBookmarks[size_t(I)], A, B);
  for (TEditErrorMark& M : FErrorMarks) ShiftForDelete(M.Pos, A, B);
  ShiftForDelete(FCaret, A, B);
  ShiftForDelete(FAnchor, A, B);
  Integer Restyled = FStyler->Restyle(A.Y, A.Y, std::max(FStyleHorizon, A.Y));
  Notify({ckText, A.Y, A.Y, -Joined, {}, Joined ? From : -1});
  if (Restyled > A.Y) Notify({ckStyles, A.Y + 1, Restyled, 0, {}});
  TEasyEditSourceStates S{csEdit, csParsingNeeded};
  if (Joined) S.Include(csLineCountChanged);
  if (FInUndo) S.Include(csUndo);
  StateChanged(S);
}

// Builds the filler that makes a virtual position real; it is empty when the position already lies
// within the text.
AnsiString TEasyEditSource::PadTo(TPoint At) const {
  Integer Lines = LineCount();
  if (At.Y >= Lines) return AnsiString(size_t(At.Y - Lines + 1), '\n') + AnsiString(size_t(std::max(At.X, 0)), ' ');
  Integer Len = LineLength(At.Y);
  if (At.X <= Len) return {};
  if (!FOptions.Contains(soUseTab) || !FOptions.Contains(soOptimalFill)) return AnsiString(size_t(At.X - Len), ' ');
  // Tabs as far as they go, then blanks.
  AnsiString Pad;
  // With tab stops every 4 cells, going from cell 2 to cell 9 takes a tab to 4, a tab to 8 and one
  // blank.
  Integer Cell = CellOf(At.Y, Len), Target = CellOf(At.Y, At.X);
  for (Integer Next; (Next = NextTabStop(Cell)) <= Target; Cell = Next) Pad += '\t';
  return Pad + AnsiString(size_t(Target - Cell), ' ');
}

// The common path of every recorded insertion. The filler and the text go in as one string, so one
// undo takes both back. The answer is computed from the offset, because a filler made of tabs has
// fewer bytes than the columns it bridges.
TPoint TEasyEditSource::DoInsert(TPoint At, std::string_view Text, Byte Merge) {
  if (FReadOnly) return At;
  AnsiString Full = PadTo(At) + NormalizeLineBreaks(Text);
  if (Full.empty()) return At;
  // For a column past the line's end the offset is clamped to that end, which is just where the
  // filler has to begin.
  Integer Pos = At.Y >= LineCount() ? TextLength() : OffsetOf(At);
  if (RecordUndo && !FInUndo) {
    // Recorded before the change, so that the step keeps the caret and selection as they were. The
    // flag then lets the next SetCaret supply the state that Redo restores.
    FBuffer->Undo().Record({true, Pos, Full}, {FCaret, FAnchor, Byte(FSelKind)}, TMergeKind(Merge));
    FEditSinceCaret = true;
  } else if (!RecordUndo) {
    FDirty = true;
  }
  ApplyInsert(Pos, Full);
  return PointOf(Pos + Integer(Full.size()));
}

void TEasyEditSource::DoDelete(Integer From, Integer To, Byte Merge) {
  if (FReadOnly || From >= To) return;
  if (RecordUndo && !FInUndo) {
    // The text is copied out of the buffer before it goes; undoing inserts this copy again.
    FBuffer->Undo().Record({false, From, FBuffer->Text(From, To - From)}, {FCaret, FAnchor, Byte(FSelKind)},
                           TMergeKind(Merge));
    FEditSinceCaret = true;
  } else if (!RecordUndo) {
    FDirty = true;
  }
  ApplyDelete(From, To - From);
}

// ---- Editing

TPoint TEasyEditSource::Insert(TPoint At, std::string_view Text) {
  return DoInsert({std::max(At.X, 0), std::max(At.Y, 0)}, Text, Byte(TMergeKind::None));
}

// The ends may come in either order. Virtual columns clamp to the text, so deleting nothing but
// virtual space does nothing.
void TEasyEditSource::Delete(TPoint From, TPoint To) {
  Integer A = OffsetOf(From), B = OffsetOf(To);
  DoDelete(std::min(A, B), std::max(A, B), Byte(TMergeKind::None));
}

void TEasyEditSource::Erase(TPoint From, TPoint To, bool Backward) {
  Integer A = OffsetOf(From), B = OffsetOf(To);
  DoDelete(std::min(A, B), std::max(A, B), Byte(Backward ? TMergeKind::DeleteLeft : TMergeKind::DeleteRight));
}

// The earlier end stays valid after the deletion, as only text behind it went. It may also be
// virtual, in which case Insert fills up to it.
TPoint TEasyEditSource::Replace(TPoint From, TPoint To, std::string_view Text) {
  if (FReadOnly) return From;
  if (Before(To, From)) std::swap(From, To);
  BeginUndoGroup();
  Delete(From, To);
  TPoint End = Insert(From, Text);
  EndUndoGroup();
  return End;
}

TPoint TEasyEditSource::Type(TPoint At, std::string_view Text, bool Overwrite) {
  if (FReadOnly) return At;
  // Text with a line break is inserted even in overwrite mode, so pressing Enter eats no
  // characters.
  if (!Overwrite || Text.find('\n') != std::string_view::npos) return DoInsert(At, Text, Byte(TMergeKind::Typing));
  // Overwriting takes as many characters of the line as it types.
  Integer Len = LineLength(At.Y), End = At.X;
  for (size_t I = 0; I < Text.size() && End < Len; ++I)
    if ((static_cast<unsigned char>(Text[I]) & 0xC0) != 0x80) {
      // Characters are counted, not bytes: only bytes that start a character advance, and the
      // inner loop skips the rest of the replaced one. A two-byte letter typed over "ab" thus
      // removes only the "a".
      ++End;
      while (End < Len && (static_cast<unsigned char>(FBuffer->CharAt(FBuffer->LineStart(At.Y) + End)) & 0xC0) == 0x80)
        ++End;
    }
  if (End <= At.X) return DoInsert(At, Text, Byte(TMergeKind::Typing));
  BeginUndoGroup();
  Delete(At, {End, At.Y});
  TPoint P = Insert(At, Text);
  EndUndoGroup(true);
  return P;
}

void TEasyEditSource::SetReadOnly(bool Value) {
  if (FReadOnly == Value) return;
  FReadOnly = Value;
  StateChanged({csReadOnlyChanged});
}

// Changes made without recording are unknown to the history, so the dirty flag overrules its save
// point. Undoing back to that point does not clear the flag.
bool TEasyEditSource::Modified() const { return FDirty || !FBuffer->Undo().AtSavePoint(); }

void TEasyEditSource::SetModified(bool Value) {
  if (Value) {
    FDirty = true;
  } else {
    FDirty = false;
    FBuffer->Undo().SetSavePoint();
    if (FLineData->Flags.Allocated()) {
      // Lines changed since the last save now carry the mark for changed and saved, and the views
      // repaint their marks.
      for (Integer L = 0; L < LineCount(); ++L)
        if (FLineData->Flags.Get(L) & lfModified) FLineData->Flags.Set(L, lfSavedModified, LineCount());
      Notify({ckMarks, 0, LineCount() - 1, 0, {}});
    }
    // Unless undo after saving is allowed, the history ends here and the user cannot go back past
    // the save.
    if (!FOptions.Contains(soUndoAfterSave)) FBuffer->Undo().Clear(true);
  }
  StateChanged({});
}

// ---- Undo

bool TEasyEditSource::CanUndo() const { return FBuffer->Undo().CanUndo(); }
bool TEasyEditSource::CanRedo() const { return FBuffer->Undo().CanRedo(); }
void TEasyEditSource::Undo() { RunStep(true); }
void TEasyEditSource::Redo() { RunStep(false); }

void TEasyEditSource::ClearUndo() {
  // Read before clearing, since the answer depends on the history about to go. Unsaved text stays
  // modified through the dirty flag.
  bool Saved = !Modified();
  FBuffer->Undo().Clear(Saved);
  FDirty = !Saved;
}

void TEasyEditSource::BeginUndoGroup() { FBuffer->Undo().BeginGroup(); }
void TEasyEditSource::EndUndoGroup(bool Typing) {
  FBuffer->Undo().EndGroup(Typing ? TMergeKind::Typing : TMergeKind::None);
}
void TEasyEditSource::BreakUndoRun() { FBuffer->Undo().BreakMerge(); }

void TEasyEditSource::RunStep(bool Undoing) {
  TUndoHistory& U = FBuffer->Undo();
  // An open group is a step still being recorded, so undo and redo wait until it is closed.
  if (FReadOnly || U.InGroup() || (Undoing ? !U.CanUndo() : !U.CanRedo())) return;
  const TUndoStep& Step = Undoing ? U.Undo() : U.Redo();
  // The text notices go out one by one, but the update holds the states back until the caret and
  // selection are restored too.
  BeginUpdate();
  FInUndo = true;
  // The actions are taken back last first, and done again first first; nothing else runs in
  // between, so each one finds the text exactly as it was recorded.
  if (Undoing) {
    for (auto It = Step.Actions.rbegin(); It != Step.Actions.rend(); ++It)
      if (It->Insert) ApplyDelete(It->Pos, Integer(It->Text.size()));
      else ApplyInsert(It->Pos, It->Text);
  } else {
    for (const TEditAction& A : Step.Actions)
      if (A.Insert) ApplyInsert(A.Pos, A.Text);
      else ApplyDelete(A.Pos, Integer(A.Text.size()));
  }
  FInUndo = false;
  // The recorded state replaces whatever the shifting made of the caret. It is clamped because the
  // options may no longer allow the place.
  const TCaretState& C = Undoing ? Step.Before : Step.After;
  FAnchor = Clamp(C.Anchor);
  FCaret = Clamp(C.Caret);
  FSelKind = TSelKind(C.Mode);
  if (FSelKind != selColumn && FAnchor == FCaret) FSelKind = selNone;
  // Otherwise the next caret move would be written into the history as the result of this step.
  FEditSinceCaret = false;
  StateChanged({csUndo, csPositionChanged, csSelectionChanged});
  EndUpdate();
}

// ---- Caret and selection

TPoint TEasyEditSource::Clamp(TPoint P) const {
  const Integer Last = LineCount() - 1;
  P.Y = std::clamp(P.Y, 0, FOptions.Contains(soBeyondEof) ? Last + cLinesBeyondEof : Last);
  P.X = std::max(P.X, 0);
  // Below the last line there is no text to measure, so only the option for columns beyond the end
  // decides whether the column is kept.
  if (P.Y > Last) return {FOptions.Contains(soBeyondEol) ? P.X : 0, P.Y};
  Integer Len = FBuffer->LineLength(P.Y);
  if (P.X > Len && !FOptions.Contains(soBeyondEol)) P.X = Len;
  // A column inside a multi-byte character steps back to its first byte, so that no edit can split
  // it.
  if (P.X < Len) {
    Integer Start = FBuffer->LineStart(P.Y);
    while (P.X > 0 && (static_cast<unsigned char>(FBuffer->CharAt(Start + P.X)) & 0xC0) == 0x80) --P.X;
  }
  return P;
}

void TEasyEditSource::SetCaret(TPoint P, bool Extend, TSelKind Kind) {
  P = Clamp(P);
  TPoint OldCaret = FCaret, OldAnchor = FAnchor;
  TSelKind OldKind = FSelKind;
  if (Extend) {
    // The first extending move drops the anchor where the caret was; later ones keep it.
    if (FSelKind == selNone) FAnchor = FCaret;
    FSelKind = Kind;
    FCaret = P;
    // A selection shrunk to nothing ends, except a column selection, which may be zero cells wide
    // over several lines.
    if (FAnchor == FCaret && Kind != selColumn) FSelKind = selNone;
  } else {
    FCaret = FAnchor = P;
    FSelKind = selNone;
  }
  // The caret never rests inside a collapsed region: the region opens.
  while (FFolding->IsHidden(FCaret.Y)) {
    FFolding->SetCollapsed(FFolding->VisibleLine(FCaret.Y), false);
    Notify({ckOutlines, 0, LineCount() - 1, 0, {}});
  }
  if (FEditSinceCaret) {
    // Completes the step recorded by the last change, so that Redo puts the caret and selection
    // here.
    FBuffer->Undo().SetCaretAfter({FCaret, FAnchor, Byte(FSelKind)});
    FEditSinceCaret = false;
  }
  TEasyEditSourceStates S;
  if (FCaret != OldCaret) S.Include(csPositionChanged);
  if (FAnchor != OldAnchor || FSelKind != OldKind || (FSelKind != selNone && FCaret != OldCaret))
    S.Include(csSelectionChanged);
  if (!S.Empty()) StateChanged(S);
}

void TEasyEditSource::SetSelection(TPoint AAnchor, TPoint ACaret, TSelKind Kind) {
  AAnchor = Clamp(AAnchor);
  ACaret = Clamp(ACaret);
  if (Kind == selNone || (AAnchor == ACaret && Kind != selColumn)) {
    SetCaret(ACaret);
    return;
  }
  FAnchor = AAnchor;
  FSelKind = Kind;
  FCaret = FAnchor;  // SetCaret extends from the anchor and reports the changes
  SetCaret(ACaret, true, Kind);
  // SetCaret finds the anchor and kind already in place and may count them as unchanged, so the
  // selection change is told explicitly.
  StateChanged({csSelectionChanged});
}

void TEasyEditSource::ClearSelection() {
  if (FSelKind == selNone) return;
  FSelKind = selNone;
  FAnchor = FCaret;
  StateChanged({csSelectionChanged});
}

TPoint TEasyEditSource::SelStart() const {
  if (FSelKind == selNone) return FCaret;
  TPoint A = Before(FAnchor, FCaret) ? FAnchor : FCaret;
  if (FSelKind == selLine) A.X = 0;
  return A;
}

TPoint TEasyEditSource::SelEnd() const {
  if (FSelKind == selNone) return FCaret;
  TPoint B = Before(FAnchor, FCaret) ? FCaret : FAnchor;
  if (FSelKind == selLine) B = B.Y + 1 < LineCount() ? TPoint{0, B.Y + 1} : TPoint{LineLength(B.Y), B.Y};
  return B;
}

void TEasyEditSource::ColumnRange(Integer Line, Integer& First, Integer& Last) const {
  First = Last = 0;
  if (FSelKind != selColumn || Line < std::min(FAnchor.Y, FCaret.Y) || Line > std::max(FAnchor.Y, FCaret.Y)) return;
  // The edges are compared as screen cells, not bytes, so the block stays straight on lines with
  // tabs or multi-byte characters. The resulting columns may lie past a short line's end; callers
  // that touch text cut them.
  Integer A = CellOf(FAnchor.Y, FAnchor.X), C = CellOf(FCaret.Y, FCaret.X);
  First = ColOfCell(Line, std::min(A, C));
  Last = ColOfCell(Line, std::max(A, C));
}

AnsiString TEasyEditSource::SelText() const {
  if (FSelKind == selNone) return {};
  if (FSelKind != selColumn) return TextRange(SelStart(), SelEnd());
  AnsiString S;
  for (Integer L = std::min(FAnchor.Y, FCaret.Y); L <= std::max(FAnchor.Y, FCaret.Y); ++L) {
    Integer F, T;
    ColumnRange(L, F, T);
    // Lines too short to reach the block still add their break, so the copied text has as many
    // rows as the block.
    if (!S.empty() || L > std::min(FAnchor.Y, FCaret.Y)) S += LineBreak;
    Integer Len = LineLength(L);
    if (F < Len) S += FBuffer->Text(FBuffer->LineStart(L) + F, std::min(T, Len) - F);
  }
  return S;
}

bool TEasyEditSource::DeleteSelection() {
  if (FSelKind == selNone || FReadOnly) return false;
  BeginUpdate();
  BeginUndoGroup();
  if (FSelKind == selColumn) {
    Integer Top = std::min(FAnchor.Y, FCaret.Y), Bottom = std::max(FAnchor.Y, FCaret.Y);
    // The left edge is taken as a cell now, because the deletions below move both ends of the
    // selection.
    Integer Left = std::min(CellOf(FAnchor.Y, FAnchor.X), CellOf(FCaret.Y, FCaret.X));
    // The ranges first: each deletion moves the selection's ends.
    std::vector<std::pair<Integer, Integer>> Ranges;
    for (Integer L = Top; L <= Bottom; ++L) {
      Integer F, T;
      ColumnRange(L, F, T);
      // Cut to the line's length: on a short line the range comes out empty or reversed, and the
      // loop below skips it.
      Ranges.emplace_back(F, std::min(T, LineLength(L)));
    }
    Integer CaretLine = FCaret.Y;
    for (Integer L = Bottom; L >= Top; --L) {
      auto [F, T] = Ranges[size_t(L - Top)];
      if (F < T) Delete({F, L}, {T, L});
    }
    // No lines were joined, so the caret's line number still holds. This call also ends the
    // selection.
    SetCaret({ColOfCell(CaretLine, Left), CaretLine});
  } else {
    TPoint S = SelStart(), E = SelEnd();
    Delete(S, E);
    SetCaret(S);
  }
  EndUndoGroup();
  EndUpdate();
  return true;
}

void TEasyEditSource::ReplaceSelection(std::string_view Text) {
  if (FReadOnly) return;
  // DeleteSelection opens its own update and group inside these, so deletion and insertion undo as
  // one step and the states are told once.
  BeginUpdate();
  BeginUndoGroup();
  DeleteSelection();
  TPoint End = Insert(FCaret, Text);
  // The caret is set before the group closes, so the step also knows where it ended.
  SetCaret(End);
  EndUndoGroup();
  EndUpdate();
}

void TEasyEditSource::SelectAll() {
  Integer Last = LineCount() - 1;
  SetSelection({0, 0}, {LineLength(Last), Last});
}

void TEasyEditSource::SelectWord() {
  Integer S, E;
  WordAt(FCaret, S, E);
  // Off a word the range is empty and the existing selection stays.
  if (S < E) SetSelection({S, FCaret.Y}, {E, FCaret.Y});
}

void TEasyEditSource::SelectLine() {
  Integer Y = FCaret.Y;
  SetSelection({0, Y}, Y + 1 < LineCount() ? TPoint{0, Y + 1} : TPoint{LineLength(Y), Y});
}

}  // namespace qw
