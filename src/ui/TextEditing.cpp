/*
 * Edits text held as code points, so positions are code point indexes, and breaks it into rows for
 * drawing and hit-testing. Backspace and DeleteForward first select what is to go and then share
 * Replace, which filters and cuts the input, keeps the single undo step and raises the revision.
 * LayoutRows measures the text into rows of running x offsets; RowOf, PosInRow and XOfPos turn
 * positions into rows and pixels and back from those rows, which therefore must be laid out anew
 * once the text changes.
 */
#include "ui/TextEditing.h"

#include <algorithm>

#include "base/Utf8.h"
#include "platform/Fonts.h"
#include "platform/Gdi.h"
#include "platform/GdiObjects.h"

namespace qw {

std::u32string ToCodePoints(std::string_view Utf8) { return CodePoints(Utf8); }

AnsiString FromCodePoints(std::u32string_view Text) { return Utf8FromCodePoints(Text); }

// ---- TTextBuffer

void TTextBuffer::Select(Integer Start, Integer Len) {
  Start = std::clamp(Start, 0, Length());
  // A negative Len reaches to the end: with 10 characters, Select(4, -1) takes 6 and Select(8, 5)
  // is cut to 2.
  Len = Len < 0 ? Length() - Start : std::min(Len, Length() - Start);
  Anchor = Start;
  Caret = Start + Len;
}

void TTextBuffer::MoveTo(Integer Pos, bool Extend) {
  Caret = std::clamp(Pos, 0, Length());
  if (!Extend) Anchor = Caret;
}

void TTextBuffer::SaveUndo() {
  FUndoText = Text;
  FUndoCaret = Caret;
  FUndoAnchor = Anchor;
  FHasUndo = true;
}

bool TTextBuffer::Replace(std::u32string_view S, bool Undoable) {
  std::u32string In(S);
  if (!MultiLine) std::erase_if(In, [](char32_t C) { return C == '\n' || C == '\r'; });
  else std::erase(In, U'\r');
  if (MaxLength > 0) {
    // The selection counts as gone already. With MaxLength 10, 9 characters and 3 of them
    // selected, 4 may come in. Text beyond the limit makes this negative, taken as 0 below.
    Integer Room = MaxLength - (Length() - SelLength());
    if (Room < Integer(In.size())) In.resize(size_t(std::max(Room, 0)));
  }
  if (In.empty() && !HasSelection()) return false;
  if (Undoable) SaveUndo();
  else ClearUndo();
  Integer Start = SelStart();
  Text.replace(size_t(Start), size_t(SelLength()), In);
  Caret = Anchor = Start + Integer(In.size());
  ++FRevision;
  return true;
}

bool TTextBuffer::Backspace() {
  if (HasSelection()) return Replace(U"");
  if (Caret == 0) return false;
  // SaveUndo records this one-character selection, so Undo brings the character back selected.
  Anchor = Caret - 1;
  return Replace(U"");
}

bool TTextBuffer::DeleteForward() {
  if (HasSelection()) return Replace(U"");
  if (Caret >= Length()) return false;
  Anchor = Caret + 1;
  return Replace(U"");
}

void TTextBuffer::SetText(std::u32string_view S) {
  Text.assign(S);
  if (!MultiLine) std::erase_if(Text, [](char32_t C) { return C == '\n' || C == '\r'; });
  else std::erase(Text, U'\r');
  Caret = Anchor = 0;
  FHasUndo = false;
  ++FRevision;
}

bool TTextBuffer::Undo() {
  if (!FHasUndo) return false;
  // Swapping keeps the undone state as the next step, so a second Undo redoes the edit.
  std::swap(Text, FUndoText);
  std::swap(Caret, FUndoCaret);
  std::swap(Anchor, FUndoAnchor);
  ++FRevision;
  return true;
}

namespace {

bool IsWordChar(char32_t C) {
  return C == '_' || (C >= '0' && C <= '9') || (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z') || C >= 0x80;
}

}  // namespace

Integer TTextBuffer::WordLeft(Integer Pos) const {
  Pos = std::clamp(Pos, 0, Length());
  while (Pos > 0 && !IsWordChar(Text[size_t(Pos - 1)])) --Pos;
  while (Pos > 0 && IsWordChar(Text[size_t(Pos - 1)])) --Pos;
  return Pos;
}

// Stops before a line break: in "ab  cd", 0 leads to 4, but in "ab\ncd" to 2.
Integer TTextBuffer::WordRight(Integer Pos) const {
  Pos = std::clamp(Pos, 0, Length());
  while (Pos < Length() && IsWordChar(Text[size_t(Pos)])) ++Pos;
  while (Pos < Length() && !IsWordChar(Text[size_t(Pos)]) && Text[size_t(Pos)] != '\n') ++Pos;
  return Pos;
}

void TTextBuffer::WordAt(Integer Pos, Integer& Start, Integer& End) const {
  Pos = std::clamp(Pos, 0, Length());
  Start = End = Pos;
  while (Start > 0 && IsWordChar(Text[size_t(Start - 1)])) --Start;
  while (End < Length() && IsWordChar(Text[size_t(End)])) ++End;
}

// ---- Layout

std::vector<TTextRow> LayoutRows(HDC DC, const std::u32string& Text, bool MultiLine, bool WordWrap, Integer Width,
                                 const std::function<Integer(Integer Index)>& AdvanceAt) {
  std::vector<TTextRow> Rows;
  TFontInstance* Font = FontOfDC(DC);
  auto Advance = [&](Integer Index) {
    if (AdvanceAt) return AdvanceAt(Index);
    char32_t C = Text[size_t(Index)];
    return C == '\t' ? Font->TextWidth(U"    ") : Font->Glyph(C).Advance;
  };
  Integer LineStart = 0, N = Integer(Text.size());
  while (true) {
    Integer LineEnd = LineStart;
    if (MultiLine)
      while (LineEnd < N && Text[size_t(LineEnd)] != '\n') ++LineEnd;
    else LineEnd = N;
    // Break the line into rows that fit, at the last blank that fits where there is one.
    Integer RowStart = LineStart;
    // Runs at least once, so that an empty line still gets a row.
    do {
      TTextRow Row;
      Row.Start = RowStart;
      Row.X.push_back(0);
      Integer I = RowStart, LastBreak = -1;
      while (I < LineEnd) {
        Integer W = Advance(I);
        // The I > RowStart test gives a row at least one character; otherwise one wider than Width
        // would keep the loop from ending.
        if (WordWrap && Width > 0 && Row.X.back() + W > Width && I > RowStart) break;
        if (Text[size_t(I)] == ' ') LastBreak = I + 1;
        Row.X.push_back(Row.X.back() + W);
        ++I;
      }
      // With 10-pixel characters and Width 50, "abc def" fits up to "abc d"; LastBreak is 4, so
      // the row keeps "abc " and "def" opens the next.
      if (I < LineEnd && LastBreak > RowStart) {
        Row.X.resize(size_t(LastBreak - RowStart + 1));
        I = LastBreak;
      }
      Row.End = I;
      Rows.push_back(std::move(Row));
      RowStart = I;
    } while (RowStart < LineEnd);
    if (!MultiLine || LineEnd >= N) break;
    LineStart = LineEnd + 1;
    if (LineStart == N) {
      // A final line break opens an empty last line.
      TTextRow Empty;
      Empty.Start = Empty.End = N;
      Empty.X = {0};
      Rows.push_back(std::move(Empty));
      break;
    }
  }
  if (Rows.empty()) Rows.push_back({0, 0, {0}});
  return Rows;
}

Integer RowOf(const std::vector<TTextRow>& Rows, Integer Pos) {
  for (size_t I = 0; I < Rows.size(); ++I) {
    bool Last = I + 1 == Rows.size();
    // Where a line is wrapped, one row's End is the next row's Start and the position goes to the
    // next row. At a line break the next Start lies one further, so it stays here.
    if (Pos < Rows[I].End || (Pos == Rows[I].End && (Last || Rows[I + 1].Start > Pos))) return Integer(I);
    if (!Last && Pos < Rows[I + 1].Start) return Integer(I);
  }
  return Integer(Rows.size()) - 1;
}

Integer PosInRow(const TTextRow& Row, Integer X) {
  // A character's middle decides: with offsets 0, 10, 20, X 4 gives the first position, 5 the
  // second and 15 the row's end.
  for (size_t I = 0; I + 1 < Row.X.size(); ++I)
    if (X < (Row.X[I] + Row.X[I + 1]) / 2) return Row.Start + Integer(I);
  return Row.End;
}

Integer XOfPos(const TTextRow& Row, Integer Pos) {
  Integer I = std::clamp(Pos - Row.Start, 0, Integer(Row.X.size()) - 1);
  return Row.X[size_t(I)];
}

}  // namespace qw
