// The text of one document: its bytes in a gap buffer, a style byte per character beside them,
// the line index and the undo history. Lines are separated by LF inside; other line breaks are
// turned into LF when text comes in. Offsets are bytes from the start (at most 2 GiB of text).
#pragma once

#include <memory>
#include <string_view>

#include "components/editor/GapBuffer.h"
#include "components/editor/LineIndex.h"
#include "components/editor/UndoHistory.h"

namespace qw::ed {

/// Text as the buffer keeps it: CR LF and lone CR become LF.
AnsiString NormalizeLineBreaks(std::string_view Text);

class TEditBuffer {
public:
  Integer Length() const { return FText.Length(); }
  Integer LineCount() const { return FLines.Count(); }
  Integer LineStart(Integer Line) const { return FLines.Start(Line); }
  /// The end of a line's text: its line break, or the end of the text on the last line.
  Integer LineEnd(Integer Line) const {
    return Line + 1 < LineCount() ? FLines.Start(Line + 1) - 1 : Length();
  }
  Integer LineLength(Integer Line) const { return LineEnd(Line) - LineStart(Line); }
  Integer LineOf(Integer Pos) const { return FLines.LineOf(Pos); }

  char CharAt(Integer Pos) const { return FText[Pos]; }
  void GetText(char* Out, Integer Pos, Integer Count) const { FText.Get(Out, Pos, Count); }
  AnsiString Text(Integer Pos, Integer Count) const;
  AnsiString LineText(Integer Line) const { return Text(LineStart(Line), LineLength(Line)); }
  /// A contiguous view of a line's text (the gap moves out of it), valid until the next edit.
  std::string_view LineView(Integer Line);
  std::string_view View(Integer Pos, Integer Count) {
    return {FText.RangePointer(Pos, Count), size_t(Count)};
  }
  /// The two pieces of the whole text, for scans that must not move the gap.
  std::string_view Part1() const { return {FText.Part1(), size_t(FText.Part1Length())}; }
  std::string_view Part2() const { return {FText.Part2(), size_t(FText.Part2Length())}; }

  /// Inserts normalised text (no CR); answers the number of line breaks it brought.
  Integer Insert(Integer Pos, std::string_view Text);
  void Delete(Integer Pos, Integer Count);
  /// Replaces everything by Data (Length bytes in a block of Capacity): a byte-order mark goes,
  /// line breaks are normalised in place and text that is not UTF-8 is read as Windows-1252.
  void Adopt(std::unique_ptr<char[]> Data, Integer Length, Integer Capacity);
  void SetText(std::string_view Text);

  /// Style bytes: meaningful where the styler has been; new text has style 0.
  Byte StyleAt(Integer Pos) const { return FHasStyles ? FStyles[Pos] : 0; }
  void SetStyles(Integer Pos, const Byte* Styles, Integer Count);
  void GetStyles(Byte* Out, Integer Pos, Integer Count) const;

  TUndoHistory& Undo() { return FUndo; }
  const TUndoHistory& Undo() const { return FUndo; }
  /// Bytes held by the text, its styles and the line index.
  size_t MemoryUsed() const { return FText.Capacity() + FStyles.Capacity() + FLines.Capacity(); }

private:
  void Reindex();

  TGapBuffer<char> FText;
  TGapBuffer<Byte> FStyles;  // as long as FText once styles were set
  bool FHasStyles = false;
  TLineIndex FLines;
  TUndoHistory FUndo;
};

}  // namespace qw::ed
