// The host document of a text file: one editor window (two panes on one source) as its view,
// loading and saving through the window, the reload prompt, snippets, the clipboard, the caret
// notification, to-do comments, the debugger's gutter marks, design-object highlighting, the
// editor preferences and the editor commands. The script documents derive from it; its view name
// is theirs to give.
#pragma once

#include <memory>
#include <vector>

#include "editor/DiskCopy.h"
#include "editor/InFilesDocument.h"
#include "editor/TextDebugger.h"
#include "components/editor/EasyEdit.h"
#include "editor/TextDocumentIntf.h"
#include "server/ServerImplementation.h"
#include "server/ServerImplementation_Views.h"

namespace qw {

class TEasyPrintJob;
class TStringList;
class TTextDocument;
class TTextEditorPreferences;

/// The host's to-do list asks a document for the to-do comments in its text through this.
struct IToDoDocument : IInterface {
  static constexpr GUID IID{"{0D3F6E2B-7C1A-4E5D-9B8A-2F4C6D8E1A3B}"};
  virtual HRESULT ToDo_ScanBegin(LongBool* Result) = 0;
  virtual HRESULT ToDo_ScanEnd(LongBool* Result) = 0;
  virtual HRESULT ToDo_GetCount(Integer* Result) = 0;
  virtual HRESULT ToDo_GetItem(Integer Index, WideString* Result) = 0;
  virtual HRESULT ToDo_ItemActivate(const WideString& Item, LongBool* Result) = 0;
  virtual HRESULT ToDo_ItemEdit(const WideString& Item, LongBool* Result) = 0;
  virtual HRESULT ToDo_ItemCanEdit(LongBool* Result) = 0;
  virtual HRESULT ToDo_ItemUpdate(const WideString& OldItem, const WideString& NewItem, LongBool* Result) = 0;
};

/// The host's paste-special commands: the formats a document takes from the clipboard.
struct IClipboardDocument : IInterface {
  static constexpr GUID IID{"{5B9E1C7D-3A2F-4D6B-8E0C-1F7A9B3D5C2E}"};
  virtual HRESULT Clipboard_PasteFormat(Integer Format, LongBool* Result) = 0;
  virtual HRESULT Clipboard_GetFormat(Integer Index, Integer* Result) = 0;
  virtual HRESULT Clipboard_GetFormatCount(Integer* Result) = 0;
};

/// The caret moved: a view notification with code 101 and the caret's zero-based column and line.
struct IViewNotification_PositionChanged : IInterface {
  static constexpr GUID IID{"{ACECBB67-4381-4221-99B6-C3A8437603EA}"};
  virtual HRESULT GetCode(Integer* Result) = 0;
  virtual HRESULT GetPosition(TPoint* Result) = 0;
};

class TViewNotification_PositionChanged : public TViewNotification, public IViewNotification_PositionChanged {
  QW_CLASS(TViewNotification_PositionChanged, TViewNotification)
  QW_INTERFACES(TViewNotification, IViewNotification_PositionChanged)
public:
  static constexpr Integer cCode = 101;
  explicit TViewNotification_PositionChanged(TPoint Position) : TViewNotification(cCode), FPosition(Position) {}
  HRESULT GetCode(Integer* Result) override { return CodeOf(Result); }
  HRESULT GetPosition(TPoint* Result) override {
    *Result = FPosition;
    return S_OK;
  }

private:
  TPoint FPosition;
};

/// The view of a text document: its editor window, with the caret and scroll position as the
/// view state ("X=..|Y=..|Top=..|Left=..", all zero-based).
class TTextServerDocumentView : public TServerDocumentEditorView {
  QW_CLASS(TTextServerDocumentView, TServerDocumentEditorView)
public:
  TTextServerDocumentView(const AnsiString& Name, TTextWindow* Window, TTextDocument* Document);
  TTextWindow* Window() const { return FWindow; }
  /// When the document comes to the front: a file of it that another program changed since the
  /// person last saw it is reloaded or kept as open, as they choose; a deleted one is told of.
  void CheckFilesOnDisk();

protected:
  AnsiString GetViewStateString() override;
  void DoSetViewState(const WideString& State) override;

private:
  TTextWindow* FWindow;
};

/// One to-do item and its one-line text form ("Name=...|Priority=...|...").
class TToDoItem {
public:
  TToDoItem();
  /// Every field back to its default (a new UID), then the keys Text holds.
  void LoadFromString(std::string_view Text);
  AnsiString AsString() const;

  AnsiString Name, Document, Category, Owner;
  Byte Priority = 2;
  Byte State = 0;
  AnsiString UID;
};

class TTextDocument : public THighlightedDocument,
                      public IClipboardDocument,
                      public IToDoDocument,
                      public ITextDocument,
                      public ITextEditorCommands,
                      public IInFilesDocument,
                      public ITextPrintPreview,
                      public RT_ClientServerInterface::IPreviewableDocument {
  QW_CLASS(TTextDocument, THighlightedDocument)
  QW_INTERFACES(THighlightedDocument, IClipboardDocument, IToDoDocument, ITextDocument, ITextEditorCommands,
                IInFilesDocument, ITextPrintPreview, RT_ClientServerInterface::IPreviewableDocument)
public:
  ~TTextDocument() override;

  TTextWindow* Window() const { return FWindow; }
  /// When the document comes to the front: a file of it that another program changed since the
  /// person last saw it is reloaded or kept as open, as they choose; a deleted one is told of.
  void CheckFilesOnDisk();
  /// The window's active pane.
  TTextView* ActivePane() const;

  // ---- Print preview and the host's document preview (TextDocumentPreview.cpp)
  HRESULT PreparePreview(const WideString& Options) override;
  HRESULT GetPageCount(Integer* Count) override;
  HRESULT DrawPage(Integer Index, HDC DC) override;
  HRESULT EndPreview() override;
  HRESULT GetFileName(WideString* Result) override { return TServerDocument::GetFileName(Result); }
  /// A picture of the first page on an A4 surface of the image.
  HRESULT GenerateDocumentPreview(RT_ClientServerInterface::IPreviewImage* Image, Boolean* Result) override;

  // ---- Host document operations
  HRESULT SupportsReload(LongBool* Result) override;
  HRESULT GetModified(LongBool* Result) override;
  HRESULT SetModified(LongBool Value) override;
  HRESULT CreateSnippetFile(IServerDocumentView* View, const WideString& FileName, TSnippetCreationMode Mode,
                            Boolean ContextSensitive, Boolean* Result) override;
  HRESULT ZoomSnippetContents() override { return S_OK; }
  HRESULT GetSnippetView(IServerDocumentView** Result) override;
  HRESULT PlaceSnippet(const WideString& FileName, IServerDocumentView* View) override;
  HRESULT CanCreateSnippet(IServerDocumentView* View, TSnippetCreationMode Mode, Boolean ContextSensitive,
                           Boolean* Result) override;

  // ---- IClipboardDocument
  HRESULT Clipboard_PasteFormat(Integer Format, LongBool* Result) override;
  HRESULT Clipboard_GetFormat(Integer Index, Integer* Result) override;
  HRESULT Clipboard_GetFormatCount(Integer* Result) override;

  // ---- IToDoDocument
  HRESULT ToDo_ScanBegin(LongBool* Result) override;
  HRESULT ToDo_ScanEnd(LongBool* Result) override;
  HRESULT ToDo_GetCount(Integer* Result) override;
  HRESULT ToDo_GetItem(Integer Index, WideString* Result) override;
  HRESULT ToDo_ItemActivate(const WideString& Item, LongBool* Result) override;
  HRESULT ToDo_ItemEdit(const WideString& Item, LongBool* Result) override;
  HRESULT ToDo_ItemCanEdit(LongBool* Result) override;
  HRESULT ToDo_ItemUpdate(const WideString& OldItem, const WideString& NewItem, LongBool* Result) override;
  /// The to-do comments' delimiters.
  virtual AnsiString GetCommentStart() { return "{"; }
  virtual AnsiString GetCommentEnd() { return "}"; }
  /// The line and column of the to-do comment whose UID is UID; false when there is none.
  bool FindToDoItemLine(std::string_view UID, Integer& Column, Integer& Line);

  // ---- ITextDocument
  Integer GetLineCount() override;
  void GetLine(Integer Index, AnsiChar* Dest, Integer DestSize) override;
  void ReplaceLine(Integer Index, const AnsiChar* Text) override;
  Boolean SaveToFile(const AnsiChar* FileName) override;
  void SaveToStream(IStream* Stream) override;
  void LoadFromStream(IStream* Stream) override;
  Integer GetCaretLine() override;
  void ApplyEditorPreferences() override;
  void BroadcastPreferencesChanged() override;
  void FocusEditor() override;
  void SetCaretPos(Integer X, Integer Y, Boolean Center) override;
  void SetCaretOffset(Integer Offset) override;
  void SelectWordAtCaret() override;
  void SelectCaretLine() override;
  void AddHighlightRangeMode2(Integer A, Integer B, Integer C, Integer D) override;
  void AddHighlightRangeMode1(Integer A, Integer B, Integer C, Integer D) override;
  void ClearDimHighlight() override;
  void ClearSelectHighlight() override;
  void ClearGraphHighlight() override;
  Boolean GetTextChanged() override;
  void SetTextChanged(Boolean Value) override;
  void HighlightObjects(RT_ClientServerInterface::IHighlightedDocument* Document, Boolean Dim) override;
  void ZoomToObjects(RT_ClientServerInterface::IHighlightedDocument* Document) override;
  void GraphObjects(RT_ClientServerInterface::IHighlightedDocument* Document) override;
  Boolean ChooseObjectGraphically(RT_ClientServerInterface::IHighlightedDocument* Document,
                                  ComPtr<RT_Workspace::IDMObject>& Obj) override;
  Boolean ChooseObjectByProbe(RT_ClientServerInterface::IHighlightedDocument* Document,
                              ComPtr<RT_Workspace::IDMObject>& Obj) override;
  void ClearHighlights() override;
  Boolean GetReadOnly() override;
  void SelectRange(Integer StartX, Integer StartY, Integer EndX, Integer EndY) override;
  void MarkLine(Integer Line, const WideString& StyleName) override;
  void ReplaceText(Integer X, Integer Y, Integer DeleteCount, const AnsiChar* Text) override;
  void GetCaretPos(Integer& X, Integer& Y) override;
  AnsiChar* GetWordAtCursor() override;
  void GetWordAtCursorEx(const TSysCharSet& ExtraChars, WideString& Word) override;
  void ImportBrindleSettings(Boolean Apply) override;
  void ImportVisualStudioSettings(Boolean Apply) override;
  Boolean IsLineVisible(Integer Index) override;
  void GetTextBuffer(AnsiChar*& Buffer, Integer& Length) override;
  void GetText(WideString& Text) override;
  void RefreshSyntaxParser() override;
  Boolean HasSelection() override;
  void GetSelectedText(WideString& Text) override;
  void BeginUpdate() override;
  void EndUpdate() override;

  // ---- IInFilesDocument (its line count, visibility, read-only state and selection are the
  // text interface's)
  AnsiString GetLine(Integer Index) override;
  void BeginUndoGroup() override;
  void EndUndoGroup() override;
  void ReplaceText(Integer X, Integer Y, Integer DeleteCount, std::string_view Text) override;

  // ---- ITextEditorCommands
#define QW_OVERRIDE_CMD(Name) void Name(TCommandBuffer Params) override;
#define QW_OVERRIDE_STATE(Name)                                                                                       \
  void Name(std::string_view Params, LongBool& Enabled, LongBool& Checked, LongBool& Visible, TCommandBuffer Caption, \
            TCommandBuffer ImageFile) override;
#define QW_OVERRIDE_RESULT(Type, Name) Type Name(TCommandBuffer Params) override;
#define QW_OVERRIDE_FUNC(Type, Name) Type Name() override;
  QW_TEXT_EDITOR_COMMANDS(QW_OVERRIDE_CMD, QW_OVERRIDE_STATE, QW_OVERRIDE_RESULT, QW_OVERRIDE_FUNC)
#undef QW_OVERRIDE_CMD
#undef QW_OVERRIDE_STATE
#undef QW_OVERRIDE_RESULT
#undef QW_OVERRIDE_FUNC

  // ---- Preferences
  /// The active pane's preferences become the module's.
  void StorePreferences();
  /// StorePreferences, then the colour scheme they name into the editor's global styles, saved
  /// to the options store and announced to every text module.
  void ApplyPreferences();
  /// Whether the host's current view shows this document.
  bool IsCurrentDocument();
  /// The full path of a name beside the document, else of a document of its project so named.
  virtual AnsiString ResolveFileName(const AnsiString& Name);

  // ---- Debugger marks (lines one-based)
  virtual void MarkCodePoint(Integer Line);
  virtual void RefreshCodePoints();
  virtual void ClearCodePoints();
  virtual void SetExecutionPoint(Integer Line);
  virtual void ShowDebuggerExecutionPoint();
  virtual void ClearExecutionPoint();
  virtual void ViewGutterClick(TObject* Sender, Integer LineIndex, TShiftState Shift);
  virtual void RefreshBreakpointMarks();
  virtual void ToggleBreakpoint(Integer Line);
  virtual void AddBreakpointMark(Integer Line);
  virtual void RemoveBreakpointMark(Integer Line);
  virtual void MarkEnabledBreakpoint(Integer Line);
  virtual void MarkDisabledBreakpoint(Integer Line);
  virtual void MarkInvalidBreakpoint(Integer Line);
  virtual void MarkBreakpoint(Integer Line);
  virtual void SyncBreakpointLines();
  /// The debugger the document follows; none here.
  virtual ComPtr<ITextDebugger> GetDebugger() { return nullptr; }
  virtual void AttachDebuggerMonitors();
  virtual void DetachDebuggerMonitors();
  const AnsiString& CodePointSource() const { return FCodePointSource; }
  bool ExecutionPointShown() const { return FExecutionPointShown; }

protected:
  TTextDocument(IServerModule* Module, const AnsiString& Kind, const AnsiString& FileName);

  void CreateViews() override;
  void AfterCreateViews() override;
  void LoadFile(LongBool& Success) override;
  /// Writes the text to the file, unless the file is one whose text did not load: that one is
  /// left as it is and the save fails.
  void SaveFile(const WideString& Kind, LongBool& Success) override;
  /// A message about the document's file in the messages panel and on standard error.
  void ReportFileMessage(std::string_view Class, const AnsiString& Text);

  // ---- The files on disk: each file the document reads and writes, with what it last read or
  // wrote of it, and the name the document has for it now (a copy of another name, before a
  // Save As, is not compared).
  struct TDiskFile {
    TDiskCopy* Copy;
    AnsiString Name;
  };
  virtual std::vector<TDiskFile> DiskFiles() { return {{&FDiskCopy, FileName()}}; }
  /// Before a save: a file that another program changed or deleted since it was read is saved
  /// over only when the person says so. False (and a message) when not.
  bool ConfirmSaveOverDisk();
  /// Writes the text to the file and notes it as written, unless the file is one whose text did
  /// not load: that one is left as it is and the save fails.
  void WriteText(const WideString& Kind, LongBool& Success);
  /// Loads the document's files again, dropping its changes.
  virtual void ReloadFromDisk();
  TAbstractHighlighter* CreateHighlighter() override;
  virtual void CreateWindow();
  virtual TClass GetWindowClass();
  /// The document's editor view on its window.
  virtual TTextServerDocumentView* CreateEditorView();
  /// The name of the document's view.
  virtual AnsiString GetViewName() = 0;
  virtual void ViewTextChanged(TObject* Sender, Integer FirstLine, Integer LastLine);
  virtual void ViewSourceChanged(TObject* Sender, TEasyEditSourceStates Changes);
  virtual void ViewSelectionChanged(TObject* Sender) { (void)Sender; }

private:
  void ModifiedChanged(TObject* Sender);
  void ScanToDoItems();
  /// Removes the breakpoint styles of a line and puts the execution point or error line back.
  void ClearLineBreakpointStyles(Integer Index);
  /// The line's breakpoint styles give way to Style; the execution point's style follows when
  /// FollowExecution.
  void Remark(Integer Line, const char* Style, bool FollowExecution);
  void InsertText(std::string_view Text);

  TTextWindow* FWindow = nullptr;
  std::unique_ptr<TStringList> FToDoList;
  std::unique_ptr<TEasyPrintJob> FPreview;  // the pages of a prepared print preview
  ComPtr<ITextDebugStatusMonitor> FStatusMonitor;
  ComPtr<ITextBreakpointMonitor> FBreakpointMonitor;
  ComPtr<ITextDebugger> FMonitoredDebugger;  // the debugger the monitors are attached to
  AnsiString FCodePointSource;
  TDiskCopy FDiskCopy;
  bool FCheckingDisk = false;
  /// The existing file whose text did not load, and why (empty when the text is the file's).
  AnsiString FUnreadFile, FUnreadReason;
  bool FExecutionPointShown = false;
  /// Each pane's own handler from before the document's, called after it (first, second pane).
  TSourceChangedEvent FPreviousSourceChanged[2];
};

/// The text document of a path: the open one, else (Open) the one the host opens; with Open the
/// document is also shown. Nil when there is none or it is no text document.
ComPtr<ITextDocument> GetTextDocumentByPath(const AnsiChar* Path, bool Open);

/// Removes the temporary files handed out for whole-text requests that are still there.
void DeleteDocumentTextFiles();

}  // namespace qw
