// The text of one document: its bytes in a gap buffer, a style byte per character beside them,
// the line index and the undo history. Lines are separated by LF inside; other line breaks are
// turned into LF when text comes in. Offsets are bytes from the start (at most 2 GiB of text).
#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include "components/editor/LineIndex.h"
#include "components/editor/TextStore.h"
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
  Integer LineEnd(Integer Line) const { return Line + 1 < LineCount() ? FLines.Start(Line + 1) - 1 : Length(); }
  Integer LineLength(Integer Line) const { return LineEnd(Line) - LineStart(Line); }
  Integer LineOf(Integer Pos) const { return FLines.LineOf(Pos); }

  char CharAt(Integer Pos) const { return FText.At(Pos); }
  void GetText(char* Out, Integer Pos, Integer Count) const { FText.Get(Out, Pos, Count); }
  AnsiString Text(Integer Pos, Integer Count) const;
  AnsiString LineText(Integer Line) const { return Text(LineStart(Line), LineLength(Line)); }
  /// A line's text in place, valid until the next edit.
  std::string_view LineView(Integer Line);
  /// A range of the text: in place when it lies in one line, else a copy valid until the next
  /// call.
  std::string_view View(Integer Pos, Integer Count) { return FText.View(Pos, Count); }
  /// The pieces of [From, To) in order, for scans that must not copy (Fn answers false to stop).
  void ForEachPiece(Integer From, Integer To, const std::function<bool(std::string_view Piece, Integer At)>& Fn) const {
    FText.ForEachPiece(From, To, Fn);
  }

  /// Inserts normalised text (no CR); answers the number of line breaks it brought.
  Integer Insert(Integer Pos, std::string_view Text);
  void Delete(Integer Pos, Integer Count);
  /// Replaces everything by the Length bytes of Data: a byte-order mark goes, line breaks are
  /// normalised in place and text that is not UTF-8 is read as Windows-1252.
  void Adopt(TBlock<char> Data, Integer Length);
  void SetText(std::string_view Text);

  /// Style bytes: meaningful where the styler has been; new text has style 0.
  Byte StyleAt(Integer Pos) const { return FText.StyleAt(Pos); }
  void SetStyles(Integer Pos, const Byte* Styles, Integer Count);
  void GetStyles(Byte* Out, Integer Pos, Integer Count) const;

  TUndoHistory& Undo() { return FUndo; }
  const TUndoHistory& Undo() const { return FUndo; }
  /// Bytes held by the text, its styles and the line index.
  size_t MemoryUsed() const { return FText.MemoryUsed() + FLines.Capacity(); }

private:
  void Reindex();

  TChunkedText FText;  // the bytes and their styles
  TLineIndex FLines;
  TUndoHistory FUndo;
};

}  // namespace qw::ed
