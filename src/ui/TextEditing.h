// The editing engine of edits, memos and combo boxes: text as code points, caret and selection,
// the edits a person makes, one level of undo, and the layout of the text in rows. Private to
// src/ui/ and src/controls/ (the themed combo box lays out its text with it).
#pragma once

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Forward.h"
#include "platform/Geometry.h"

namespace qw {

class TTextBuffer {
public:
  std::u32string Text;    // lines end with '\n' in a multi-line buffer
  Integer Caret = 0;      // where typing goes
  Integer Anchor = 0;     // the other end of the selection
  Integer MaxLength = 0;  // 0: no limit
  bool MultiLine = false;

  Integer Length() const { return Integer(Text.size()); }
  Integer SelStart() const { return std::min(Caret, Anchor); }
  Integer SelLength() const { return std::abs(Caret - Anchor); }
  bool HasSelection() const { return Caret != Anchor; }
  std::u32string SelText() const { return Text.substr(size_t(SelStart()), size_t(SelLength())); }
  void Select(Integer Start, Integer Len);
  void SelectAll() { Select(0, Length()); }
  /// Moves the caret; Extend keeps the anchor (a selection grows), otherwise it follows.
  void MoveTo(Integer Pos, bool Extend);

  /// Replaces the selection by S (cut to MaxLength); answers whether the text changed. An edit
  /// that is not Undoable (a program's, not a person's) leaves no step to undo.
  bool Replace(std::u32string_view S, bool Undoable = true);
  bool Backspace();
  bool DeleteForward();
  /// Replaces the whole text (no undo step); the caret goes to the start.
  void SetText(std::u32string_view S);
  bool CanUndo() const { return FHasUndo; }
  bool Undo();
  void ClearUndo() { FHasUndo = false; }
  /// Counts the changes of the text (every change goes through the methods above), so that what
  /// is worked out from the text can tell whether it still holds.
  UInt64 Revision() const { return FRevision; }

  /// The start of the word before Pos, and the start of the next word after Pos.
  Integer WordLeft(Integer Pos) const;
  Integer WordRight(Integer Pos) const;
  /// The word around Pos, as [Start, End).
  void WordAt(Integer Pos, Integer& Start, Integer& End) const;

private:
  void SaveUndo();
  std::u32string FUndoText;
  Integer FUndoCaret = 0, FUndoAnchor = 0;
  bool FHasUndo = false;
  UInt64 FRevision = 0;
};

/// One row of laid-out text: a range of the buffer and where its characters start.
struct TTextRow {
  Integer Start = 0;       // first character
  Integer End = 0;         // past the last character shown (before a '\n')
  std::vector<Integer> X;  // X[i]: left of character Start + i; X.back(): right of the row
};

/// Lays out a buffer in rows for a DC's font: one row per line, or lines broken at blanks to fit
/// Width when WordWrap is set. Positions are relative to the text's left edge.
/// AdvanceAt, when given, is the width of the character at an index (for text in several fonts).
std::vector<TTextRow> LayoutRows(HDC DC, const std::u32string& Text, bool MultiLine, bool WordWrap, Integer Width,
                                 const std::function<Integer(Integer Index)>& AdvanceAt = {});
/// The row holding a character position (a position at a row's end belongs to that row).
Integer RowOf(const std::vector<TTextRow>& Rows, Integer Pos);
/// The character position nearest to X in a row.
Integer PosInRow(const TTextRow& Row, Integer X);
/// X of a character position in its row.
Integer XOfPos(const TTextRow& Row, Integer Pos);

std::u32string ToCodePoints(std::string_view Utf8);
AnsiString FromCodePoints(std::u32string_view Text);

}  // namespace qw
