// The editor source: one document that any number of editor views show. It owns the text (buffer,
// line index, undo), the per-line data (line styles, change marks, bookmarks), the caret and the
// selection, the styler and the outlines, and tells its watchers about every change through the
// watcher interface below. Lines and columns are zero-based; a column is a byte offset in its line
// and may lie beyond the line's end (virtual space) where the options allow it.
#pragma once

#include <array>
#include <memory>
#include <string_view>
#include <vector>

#include "base/Component.h"
#include "base/Events.h"
#include "base/Set.h"
#include "platform/Geometry.h"

namespace qw {

class TEasySyntaxParser;
class TEasySearchSettings;
class TStream;
class TStrings;
class TEasyEditSource;
namespace ed {
class TEditBuffer;
class TStyler;
class TFolding;
class TLineArrays;
}  // namespace ed

/// What changed since watchers were last told (the set a view reports in OnSourceChanged).
QW_ENUM(TEasyEditSourceState, csSelectionChanged, csPositionChanged, csLineCountChanged, csEdit, csModifiedChanged,
        csUndo, csParsingNeeded, csReadOnlyChanged, csOverwriteChanged)
QW_SET(TEasyEditSourceStates, TEasyEditSourceState)

QW_ENUM(TSourceOption, soAutoIndent, soSmartTab, soBackspaceUnindents, soGroupUndo, soBeyondEof, soBeyondEol, soUseTab,
        soCursorThroughTabs, soOptimalFill, soAllowHiddenLines, soUndoOnlyChanges, soExtendedLiveSpell, soUndoAfterSave,
        soHighlightUrls)
QW_SET(TSourceOptions, TSourceOption)

/// The kind of the current selection.
enum TSelKind : Byte { selNone = 0, selStream = 1, selColumn = 2, selLine = 3 };

/// Kinds of change notification.
enum TSourceChangeKind : Byte {
  ckText = 10,      // lines FirstLine..LastLine changed; LinesDelta lines were added (or removed)
  ckStyles = 11,    // the styles of lines FirstLine..LastLine changed
  ckMarks = 12,     // line styles, change marks or bookmarks of lines FirstLine..LastLine
  ckOutlines = 13,  // regions found again, collapsed or expanded
  ckReset = 14,     // everything: new text, a new parser
  ckStates = 15,    // States holds what changed (caret, selection, modified, ...)
};

struct TSourceChange {
  TSourceChangeKind Kind = ckText;
  Integer FirstLine = 0;
  Integer LastLine = 0;
  Integer LinesDelta = 0;
  TEasyEditSourceStates States;
  /// ckText with lines added or removed: the first line whose marks moved down with the added
  /// lines, or that went with its marks; -1 otherwise.
  Integer MarksLine = -1;
};

/// What a source tells its views. The source never outlives this contract: it calls
/// SourceDestroyed before it goes, and a watcher removes itself before it goes.
class IEditSourceWatcher {
public:
  virtual void SourceChanged(TEasyEditSource* Source, const TSourceChange& Change) = 0;
  virtual void SourceDestroyed(TEasyEditSource* Source) = 0;

protected:
  ~IEditSourceWatcher() = default;
};

/// A change hook: the same notifications as a closure (for code that is no view).
QW_EVENT(TSourceChangeHook, void(TObject* Sender, const TSourceChange& Change),
         "procedure(Sender: TObject; const Change: TSourceChange) of object");

/// Per-line change marks.
inline constexpr Byte lfModified = 1, lfSavedModified = 2;

/// A stretch of text marked as wrong (a compile error): where it starts, how many bytes it
/// covers (at least one character is marked) and the message the views show for it.
struct TEditErrorMark {
  TPoint Pos;
  Integer Length = 0;
  AnsiString Message;
};

class TEasyEditSource : public TComponent {
  QW_CLASS(TEasyEditSource, TComponent)
public:
  explicit TEasyEditSource(TComponent* AOwner);
  ~TEasyEditSource() override;

  // ---- Text
  Integer LineCount() const;
  Integer LineLength(Integer Line) const;
  AnsiString LineText(Integer Line) const;
  /// Copies line Line into Dest, cut to DestSize - 1 bytes and ended with a zero; answers the
  /// bytes copied, or -1 (Dest untouched) for a line that does not exist or no room at all.
  Integer GetLineText(Integer Line, char* Dest, Integer DestSize) const;
  /// The whole text, lines joined by LineBreak.
  AnsiString Text() const;
  void SetText(std::string_view Value);
  /// The text between two positions (lines joined by LineBreak).
  AnsiString TextRange(TPoint From, TPoint To) const;
  /// Bytes of text, lines joined by LF.
  Integer TextLength() const;
  /// A position as an offset into the text (lines joined by LF), clamped to the text.
  Integer OffsetOf(TPoint P) const;
  TPoint PointOf(Integer Offset) const;
  /// The lines as a string list (changes go through the source, with undo).
  TStrings* Lines();
  ed::TEditBuffer& Buffer() const { return *FBuffer; }
  /// The line break written by Text and SaveToStream ("\r\n" unless set).
  AnsiString LineBreak = "\r\n";

  void LoadFromStream(TStream* Stream);
  void SaveToStream(TStream* Stream);
  void LoadFromFile(std::string_view FileName);
  void SaveToFile(std::string_view FileName);

  // ---- Editing (nothing happens in a read-only source; undo records every change)
  /// Inserts Text at At (virtual space before it is filled) and answers where it ends.
  TPoint Insert(TPoint At, std::string_view Text);
  void Delete(TPoint From, TPoint To);
  TPoint Replace(TPoint From, TPoint To, std::string_view Text);
  /// Inserts as a person types it: runs of it merge into one undo step.
  TPoint Type(TPoint At, std::string_view Text, bool Overwrite);
  /// Deletes as a person does with Backspace (Backward) or Delete: runs merge into one step.
  void Erase(TPoint From, TPoint To, bool Backward);
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool Value);
  bool Modified() const;
  /// False marks the text as saved (the save point of the undo history).
  void SetModified(bool Value);

  // ---- Undo
  bool CanUndo() const;
  bool CanRedo() const;
  void Undo();
  void Redo();
  void ClearUndo();
  /// Changes between BeginUndoGroup and EndUndoGroup undo as one step.
  void BeginUndoGroup();
  /// Typing: the group was typed (over a selection, or over text in overwrite mode), and typing
  /// that follows joins its step.
  void EndUndoGroup(bool Typing = false);
  /// Ends the run of typing or deleting being recorded: the next change is a step of its own (a
  /// move of the caret or a command does this).
  void BreakUndoRun();
  /// Whether changes are recorded for undo.
  bool RecordUndo = true;

  // ---- Updates and notifications
  /// Changes inside an update are told to watchers as they happen, but the states collect and
  /// are told once when the outermost update ends.
  void BeginUpdate();
  void EndUpdate();
  Integer UpdateCount() const { return FUpdateCount; }
  void AddWatcher(IEditSourceWatcher* Watcher);
  void RemoveWatcher(IEditSourceWatcher* Watcher);
  void AddChangeHook(const TSourceChangeHook& Hook);
  void RemoveChangeHook(const TSourceChangeHook& Hook);
  /// The states collected and not told yet.
  TEasyEditSourceStates States() const { return FStates; }
  /// Adds to the collected states (told now unless an update is open).
  void StateChanged(TEasyEditSourceStates States);

  // ---- Caret and selection, shared by the views
  TPoint Caret() const { return FCaret; }
  /// Moves the caret (clamped by the options); the selection goes unless Extend, which makes it
  /// reach from its anchor to the new caret (a stream selection unless Kind says otherwise).
  void SetCaret(TPoint P, bool Extend = false, TSelKind Kind = selStream);
  TPoint Anchor() const { return FAnchor; }
  TSelKind SelKind() const { return FSelKind; }
  bool HasSelection() const { return FSelKind != selNone; }
  void SetSelection(TPoint AAnchor, TPoint ACaret, TSelKind Kind = selStream);
  void ClearSelection();
  /// The stream selection's ends in order (anchor and caret for a column selection).
  TPoint SelStart() const;
  TPoint SelEnd() const;
  AnsiString SelText() const;
  /// For a column selection: the byte range [First, Last) that it covers on a line.
  void ColumnRange(Integer Line, Integer& First, Integer& Last) const;
  /// Deletes the selected text; false when there was none.
  bool DeleteSelection();
  /// Replaces the selection (or inserts at the caret) and puts the caret after the text.
  void ReplaceSelection(std::string_view Text);
  void SelectAll();
  void SelectWord();
  void SelectLine();
  /// The caret position as the options allow it: inside the text, or past the end of a line
  /// (soBeyondEol) or below the last line (soBeyondEof, at most cLinesBeyondEof lines), where
  /// typing first adds the blanks and lines up to it.
  TPoint Clamp(TPoint P) const;
  static constexpr Integer cLinesBeyondEof = 1000;

  // ---- Words and columns
  TSysCharSet WordDelimiters;
  bool IsWordChar(char C) const { return C != '\n' && !WordDelimiters.Contains(C); }
  /// The word around a position: its first column and the column after it (equal: none).
  void WordAt(TPoint P, Integer& Start, Integer& End) const;
  AnsiString WordAtCaret() const;
  /// Tab stops as a list ("4,8": at 4, 8, then every 4).
  const AnsiString& TabStops() const { return FTabStops; }
  void SetTabStops(const AnsiString& Value);
  /// The first tab stop after a cell.
  Integer NextTabStop(Integer Cell) const;
  /// The cell (column on screen, tabs expanded, a character each) of a column, and back (the
  /// column of the character that covers the cell; cells beyond the line are virtual columns).
  Integer CellOf(Integer Line, Integer Col) const;
  Integer ColOfCell(Integer Line, Integer Cell) const;
  TSourceOptions Options() const { return FOptions; }
  void SetOptions(TSourceOptions Value);

  // ---- Per-line data
  /// The line styles a line carries (bit i: style i).
  Cardinal LineStyles(Integer Line) const;
  void SetLineStyles(Integer Line, Cardinal Styles);
  bool HasLineStyle(Integer Line, Integer Style) const { return LineStyles(Line) >> Style & 1; }
  void AddLineStyle(Integer Line, Integer Style);
  void RemoveLineStyle(Integer Line, Integer Style);
  Byte LineFlags(Integer Line) const;
  /// Bookmarks 0..9: a position each, moving with their lines.
  bool GetBookmark(Integer Index, TPoint& P) const;
  void SetBookmark(Integer Index, TPoint P);
  void ClearBookmark(Integer Index);
  /// The bookmark set on a line (the lowest), or -1.
  Integer BookmarkOnLine(Integer Line) const;
  /// Error marks: their start moves with the text like a bookmark; new text clears them.
  void AddErrorMark(TPoint Pos, Integer Length, const AnsiString& Message);
  void ClearErrorMarks();
  const std::vector<TEditErrorMark>& ErrorMarks() const { return FErrorMarks; }
  /// The last added error mark that covers a position, or nil.
  const TEditErrorMark* ErrorMarkAt(TPoint P) const;

  // ---- Highlighting
  TEasySyntaxParser* Parser() const { return FParser; }
  void SetParser(TEasySyntaxParser* Value);
  /// The style byte of a character (0 beyond the text); styles lines as needed.
  Byte StyleAt(TPoint P);
  /// The style bytes of a line, styled first when needed; of Count bytes from From only.
  void GetLineStyles(Integer Line, std::vector<Byte>& Styles);
  void GetLineStyles(Integer Line, Integer From, Integer Count, std::vector<Byte>& Styles);
  /// The highlighter's state at the end of a line.
  Integer LineState(Integer Line);
  /// Styles are redone from Line on, as they are needed.
  void RestartHighlighting(Integer Line);
  /// Styling after an edit need not go beyond this line unless the end states differ (views
  /// set it to their last visible line).
  void SetStyleHorizon(Integer Line);
  ed::TStyler& Styler() const { return *FStyler; }

  // ---- Outlines
  /// Finds the foldable regions of the whole text (the parser's block counts, else indentation).
  void RebuildOutlines();
  ed::TFolding& Folding() const { return *FFolding; }
  /// False only when outlining is on and the line lies in a collapsed region.
  bool IsLineVisible(Integer Line) const;
  void SetOutlineCollapsed(Integer Line, bool Collapsed);
  void CollapseAllOutlines();
  void ExpandAllOutlines();

  TEasySearchSettings* SearchSettings() const { return FSearchSettings.get(); }
  /// The title printed in the page header.
  AnsiString PrintTitle;
  /// The view that follows the caret of this source (the one that had the focus last).
  TObject* CaretView = nullptr;

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  friend class TEasyEditStrings;
  void Notify(const TSourceChange& Change);
  void FlushStates();
  void ParserChanged(TObject* Sender);
  TPoint DoInsert(TPoint At, std::string_view Text, Byte Merge);
  void DoDelete(Integer From, Integer To, Byte Merge);
  /// Applies a change to buffer, line data, styler and outlines, and tells watchers.
  void ApplyInsert(Integer Pos, std::string_view Text);
  void ApplyDelete(Integer Pos, Integer Count);
  void RunStep(bool Undoing);
  void TextReplaced();
  AnsiString PadTo(TPoint At) const;

  std::unique_ptr<ed::TEditBuffer> FBuffer;
  std::unique_ptr<ed::TStyler> FStyler;
  std::unique_ptr<ed::TFolding> FFolding;
  std::unique_ptr<ed::TLineArrays> FLineData;
  std::unique_ptr<TStrings> FLines;
  std::unique_ptr<TEasySearchSettings> FSearchSettings;
  TEasySyntaxParser* FParser = nullptr;
  std::vector<IEditSourceWatcher*> FWatchers;
  std::vector<TSourceChangeHook> FHooks;
  TEasyEditSourceStates FStates;
  Integer FUpdateCount = 0;
  Integer FStyleHorizon = 0;
  TPoint FCaret, FAnchor;
  TSelKind FSelKind = selNone;
  bool FReadOnly = false;
  bool FWasModified = false;
  bool FDirty = false;  // changed without the undo history knowing
  bool FInUndo = false;
  bool FEditSinceCaret = false;  // the next caret move is where the last change left it
  AnsiString FTabStops;
  std::vector<Integer> FTabList;
  TSourceOptions FOptions;
  std::array<TPoint, 10> FBookmarks;
  std::array<bool, 10> FBookmarkSet{};
  std::vector<TEditErrorMark> FErrorMarks;
};

/// The editor's one overwrite state, shared by every view.
bool EditorOverwriteMode();
void SetEditorOverwriteMode(bool Value);

}  // namespace qw
