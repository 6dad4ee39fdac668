// The interfaces of an open text document inside the module: ITextDocument (lines, caret,
// selection, text, streams, marks, object highlights, preferences, settings import) and
// ITextEditorCommands (the editor commands the host sends and their states). Both pass their
// arguments and results directly; a failure raises in the caller. Lines and columns are zero-based
// unless a method says otherwise. Texts are the module's 8-bit (UTF-8) strings.
#pragma once

#include <string_view>

#include "base/Com.h"
#include "base/Set.h"

namespace qw {

struct IStream;
class TCommandBuffer;
class TTextView;
class TTextWindow;
namespace RT_ClientServerInterface {
struct IHighlightedDocument;
}
namespace RT_Workspace {
struct IDMObject;
}

/// Frees a text that ITextDocument handed out (GetWordAtCursor, GetTextBuffer).
inline void DisposeTextBuffer(AnsiChar* Buffer) { delete[] Buffer; }

/// Page images of a document's text for the host's print preview: pages are laid out under the
/// options of PreparePreview, drawn one at a time, and let go with EndPreview.
struct ITextPrintPreview : IInterface {
  static constexpr GUID IID{"{E9C7525D-9B37-4E4E-A7C3-9173FF79EA49}"};
  /// Options: a parameter string ("PrintSelected", "Header", "PageNumbers", "LineNumbers",
  /// "Syntax", "UseColor", "WrapLines", "UsePrinterFont", "FontName", "FontSize", "PaperSize",
  /// "Orientation").
  virtual HRESULT PreparePreview(const WideString& Options) = 0;
  virtual HRESULT GetPageCount(Integer* Count) = 0;
  virtual HRESULT DrawPage(Integer Index, HDC DC) = 0;
  virtual HRESULT EndPreview() = 0;
};

struct ITextDocument : IInterface {
  static constexpr GUID IID{"{69AC64DC-4D50-48F9-9D70-590F20FCED70}"};
  virtual Integer GetLineCount() = 0;
  /// Copies line Index into Dest, cut to DestSize - 1 bytes and ended with a zero; an index
  /// outside the lines leaves Dest as it was.
  virtual void GetLine(Integer Index, AnsiChar* Dest, Integer DestSize) = 0;
  /// Replaces line Index (the caret goes there); nothing for an index outside the lines.
  virtual void ReplaceLine(Integer Index, const AnsiChar* Text) = 0;
  /// Writes the text to a file and makes it the source's file; false, writing nothing, when
  /// another computer, user or process holds the file's lock.
  virtual Boolean SaveToFile(const AnsiChar* FileName) = 0;
  virtual void SaveToStream(IStream* Stream) = 0;
  virtual void LoadFromStream(IStream* Stream) = 0;
  /// One-based.
  virtual Integer GetCaretLine() = 0;
  /// The module's editor preferences into the window: parser colours and font, both panes.
  virtual void ApplyEditorPreferences() = 0;
  /// Tells every text module that the editor preferences changed.
  virtual void BroadcastPreferencesChanged() = 0;
  /// Gives the window the keyboard focus (named apart from the document's own Focus).
  virtual void FocusEditor() = 0;
  /// Center scrolls a line that was not in view to the middle of the pane.
  virtual void SetCaretPos(Integer X, Integer Y, Boolean Center) = 0;
  virtual void SetCaretOffset(Integer Offset) = 0;
  virtual void SelectWordAtCaret() = 0;
  virtual void SelectCaretLine() = 0;
  virtual void AddHighlightRangeMode2(Integer A, Integer B, Integer C, Integer D) = 0;
  virtual void AddHighlightRangeMode1(Integer A, Integer B, Integer C, Integer D) = 0;
  virtual void ClearDimHighlight() = 0;
  virtual void ClearSelectHighlight() = 0;
  virtual void ClearGraphHighlight() = 0;
  /// Whether the text changed since it was loaded.
  virtual Boolean GetTextChanged() = 0;
  virtual void SetTextChanged(Boolean Value) = 0;
  virtual void HighlightObjects(RT_ClientServerInterface::IHighlightedDocument* Document, Boolean Dim) = 0;
  virtual void ZoomToObjects(RT_ClientServerInterface::IHighlightedDocument* Document) = 0;
  virtual void GraphObjects(RT_ClientServerInterface::IHighlightedDocument* Document) = 0;
  virtual Boolean ChooseObjectGraphically(RT_ClientServerInterface::IHighlightedDocument* Document,
                                          ComPtr<RT_Workspace::IDMObject>& Obj) = 0;
  virtual Boolean ChooseObjectByProbe(RT_ClientServerInterface::IHighlightedDocument* Document,
                                      ComPtr<RT_Workspace::IDMObject>& Obj) = 0;
  virtual void ClearHighlights() = 0;
  virtual Boolean GetReadOnly() = 0;
  virtual void SelectRange(Integer StartX, Integer StartY, Integer EndX, Integer EndY) = 0;
  /// The line takes the named line style as the source's single line so marked.
  virtual void MarkLine(Integer Line, const WideString& StyleName) = 0;
  /// Caret to (X, Y), DeleteCount characters deleted there, Text inserted: one change.
  virtual void ReplaceText(Integer X, Integer Y, Integer DeleteCount, const AnsiChar* Text) = 0;
  virtual void GetCaretPos(Integer& X, Integer& Y) = 0;
  /// A new copy of the word at the caret; free it with DisposeTextBuffer.
  virtual AnsiChar* GetWordAtCursor() = 0;
  /// The word at the caret with ExtraChars counted as word characters for this call.
  virtual void GetWordAtCursorEx(const TSysCharSet& ExtraChars, WideString& Word) = 0;
  virtual void ImportBrindleSettings(Boolean Apply) = 0;
  virtual void ImportVisualStudioSettings(Boolean Apply) = 0;
  /// False outside the lines, or inside a collapsed outline.
  virtual Boolean IsLineVisible(Integer Index) = 0;
  /// The whole text, lines joined by CR LF, in a new block of Length + 1 bytes ended with a
  /// zero; free it with DisposeTextBuffer.
  virtual void GetTextBuffer(AnsiChar*& Buffer, Integer& Length) = 0;
  virtual void GetText(WideString& Text) = 0;
  virtual void RefreshSyntaxParser() = 0;
  virtual Boolean HasSelection() = 0;
  virtual void GetSelectedText(WideString& Text) = 0;
  virtual void BeginUpdate() = 0;
  virtual void EndUpdate() = 0;
};

/// The editor commands in their order: CMD(Name) takes the host command's parameter buffer,
/// STATE(Name) the host's command-state arguments, RESULT(Type, Name) takes the buffer and
/// answers a value, FUNC(Type, Name) takes nothing.
#define QW_TEXT_EDITOR_COMMANDS(CMD, STATE, RESULT, FUNC)                                                                     \
  CMD(DeleteSelection)                                                                                                        \
  CMD(ClearBookmark0)                                                                                                         \
  CMD(ClearBookmark1) CMD(ClearBookmark2) CMD(ClearBookmark3) CMD(ClearBookmark4) CMD(ClearBookmark5) CMD(                    \
      ClearBookmark6) CMD(ClearBookmark7) CMD(ClearBookmark8) CMD(ClearBookmark9) CMD(Cut) CMD(GetCrossProbeTarget)           \
      CMD(CrossProbeTo) CMD(Copy) CMD(DeleteCharRight) CMD(DeleteCharLeft) CMD(DeleteLine) CMD(DeleteWordLeft) CMD(           \
          DeleteToLineEnd) CMD(DeleteWordRight) CMD(DuplicateSelection) CMD(EditSyntax) CMD(ExecuteLinkCommand)               \
          CMD(ColumnSelectPageDown) CMD(ColumnSelectPageUp) CMD(ColumnSelectWordLeft) CMD(ColumnSelectWordRight) CMD(         \
              ColumnSelectWindowBottom) CMD(ColumnSelectDocumentStart) CMD(ColumnSelectDocumentEnd)                           \
              CMD(ColumnSelectLineStart) CMD(ColumnSelectLineEnd) CMD(ColumnSelectWindowTop) CMD(SelectLineUp) CMD(           \
                  SelectWordLeft) CMD(ColumnSelectCharRight) CMD(ColumnSelectLineUp) CMD(ColumnSelectLineDown)                \
                  CMD(ColumnSelectCharLeft) CMD(SelectPageDown) CMD(SelectLineDown) CMD(SelectWordRight) CMD(                 \
                      SelectDocumentStart) CMD(SelectLineStart) CMD(SelectWindowBottom) CMD(SelectDocumentEnd)                \
                      CMD(SelectLineEnd) CMD(SelectPageUp) CMD(SelectCharRight) CMD(SelectCharLeft) CMD(                      \
                          SelectWindowTop) CMD(ShowFindDialog) CMD(ShowReplaceDialog) CMD(FindNext)                           \
                          CMD(FindSelectedText) CMD(GetDocumentText) CMD(GotoLine) CMD(IndentBlock) CMD(                      \
                              InsertLineBreak) CMD(NewLine) CMD(BackTab) CMD(Tab) CMD(InsertText) CMD(GotoBookmark0)          \
                              CMD(GotoBookmark1) CMD(GotoBookmark2) CMD(GotoBookmark3) CMD(GotoBookmark4) CMD(                \
                                  GotoBookmark5) CMD(GotoBookmark6) CMD(GotoBookmark7) CMD(GotoBookmark8)                     \
                                  CMD(GotoBookmark9) CMD(ShowContextHelp) CMD(MoveCharRight) CMD(MoveLineUp) CMD(             \
                                      MoveWordLeft) CMD(MoveLineDown) CMD(MoveWordRight) CMD(MoveLineStart)                   \
                                      CMD(MoveDocumentEnd) CMD(MoveWindowBottom) CMD(MoveLineEnd) CMD(                        \
                                          MoveDocumentEnd2) CMD(MoveDocumentStart) CMD(MoveWindowTop)                         \
                                          CMD(MoveCharLeft) CMD(OpenFileAtCursor) CMD(MovePageDown) CMD(                      \
                                              MovePageUp) CMD(Paste) CMD(Print) RESULT(TTextView*, GetActiveView)             \
                                              RESULT(TTextWindow*, GetWindow) CMD(Redo) CMD(Reload) CMD(                      \
                                                  ScrollLineDown) CMD(ScrollLineUp)                                           \
                                                  CMD(SelectAll) CMD(SelectLine) CMD(SelectWord) CMD(EmptyCommand1) CMD(      \
                                                      ToggleBookmark0) CMD(ToggleBookmark1) CMD(ToggleBookmark2)              \
                                                      CMD(ToggleBookmark3) CMD(ToggleBookmark4) CMD(                          \
                                                          ToggleBookmark5) CMD(ToggleBookmark6) CMD(ToggleBookmark7)          \
                                                          CMD(ToggleBookmark8) CMD(ToggleBookmark9) CMD(                      \
                                                              LowerCaseSelection) CMD(UpperCaseSelection)                     \
                                                              CMD(CapitalizeSelection) CMD(SetLineText) CMD(                  \
                                                                  EmptyCommand2) RESULT(Boolean, ShowPrintDialog)             \
                                                                  CMD(SetupLanguage) CMD(LowerCaseWord) CMD(                  \
                                                                      UpperCaseWord) CMD(CapitalizeWord)                      \
                                                                      CMD(ShowCodeTemplates) CMD(                             \
                                                                          ToggleAutoIndent) CMD(ToggleInsertMode)             \
                                                                          CMD(Undo) CMD(UnindentBlock) CMD(                   \
                                                                              SetWrapLimit) RESULT(TTextWindow*,              \
                                                                                                   GetForm)                   \
                                                                              CMD(CommentLines) CMD(UncommentLines) STATE(    \
                                                                                  CutState) STATE(PasteState)                 \
                                                                                  STATE(CopyState) STATE(UndoState) STATE(    \
                                                                                      RedoState) STATE(WrapLimitState)        \
                                                                                      STATE(EnabledState1) STATE(             \
                                                                                          EnabledState2) STATE(EnabledState3) \
                                                                                          STATE(SelectionState) CMD(          \
                                                                                              ClearHighlightsAndSelection)    \
                                                                                              CMD(CollapseAllOutlines) CMD(   \
                                                                                                  ExpandAllOutlines)          \
                                                                                                  CMD(SetSplitMode)           \
                                                                                                      FUNC(                   \
                                                                                                          Byte,               \
                                                                                                          GetSplitMode)

struct ITextEditorCommands : IInterface {
  static constexpr GUID IID{"{457AA429-3ACA-471D-AF83-EC286D5C8B80}"};
#define QW_DECLARE_CMD(Name) virtual void Name(TCommandBuffer Params) = 0;
#define QW_DECLARE_STATE(Name)                                                                        \
  virtual void Name(std::string_view Params, LongBool& Enabled, LongBool& Checked, LongBool& Visible, \
                    TCommandBuffer Caption, TCommandBuffer ImageFile) = 0;
#define QW_DECLARE_RESULT(Type, Name) virtual Type Name(TCommandBuffer Params) = 0;
#define QW_DECLARE_FUNC(Type, Name) virtual Type Name() = 0;
  QW_TEXT_EDITOR_COMMANDS(QW_DECLARE_CMD, QW_DECLARE_STATE, QW_DECLARE_RESULT, QW_DECLARE_FUNC)
#undef QW_DECLARE_CMD
#undef QW_DECLARE_STATE
#undef QW_DECLARE_RESULT
#undef QW_DECLARE_FUNC
};

}  // namespace qw
