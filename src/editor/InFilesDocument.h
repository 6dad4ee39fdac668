// What find and replace in files needs of a text document that is open in an editor. The host's
// document of such a file answers this interface (QueryInterface), so a search reads the text as
// the editor holds it and a replacement changes the editor's source, never the file behind it.
//
// Like the text document's own interface its operations return their results directly and let
// exceptions pass. They are called on the main thread only. Lines and columns are zero-based;
// columns and counts are bytes of the line's UTF-8 text, as the editor's columns are.
#pragma once

#include <string_view>

#include "base/Com.h"

namespace qw {

struct IInFilesDocument : IInterface {
  static constexpr GUID IID{"{7C0B4E52-3F61-4D8A-9B57-2E1A6C9D0F34}"};

  virtual Integer GetLineCount() = 0;
  /// Line Index without its line break; "" outside the lines.
  virtual AnsiString GetLine(Integer Index) = 0;
  /// False only for a line inside a collapsed block (and outside the lines).
  virtual bool IsLineVisible(Integer Index) = 0;
  virtual bool GetReadOnly() = 0;
  /// Puts the caret at (StartX, StartY) and selects up to (EndX, EndY) in the active pane, the
  /// caret line scrolled into view; (0, 0, 0, 0) removes the selection.
  virtual void SelectRange(Integer StartX, Integer StartY, Integer EndX, Integer EndY) = 0;
  /// Opens and closes a group of changes that the editor's undo takes back as one step.
  virtual void BeginUndoGroup() = 0;
  virtual void EndUndoGroup() = 0;
  /// Deletes DeleteCount bytes at column X of line Y and inserts Text there.
  virtual void ReplaceText(Integer X, Integer Y, Integer DeleteCount, std::string_view Text) = 0;
};

}  // namespace qw
