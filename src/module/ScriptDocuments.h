// The script documents: the text document of a script, which code insight parses on load and
// after edits, and the document classes of the script kinds, each with the comment delimiters in
// which it writes to-do items.
#pragma once

#include "editor/TextDocument.h"
#include "module/ScriptModule.idl.h"
#include "server/RT_ScriptingSystem.idl.h"

namespace qw {

class TTimer;
class TTextView;
namespace crossinfo {
class TUnit;
}

/// The text document every script document derives from.
class TScriptTextDocument : public TTextDocument, public ScriptModule::IScriptTextDocument {
  QW_CLASS(TScriptTextDocument, TTextDocument)
  QW_INTERFACES(TTextDocument, ScriptModule::IScriptTextDocument)
public:
  TScriptTextDocument(IServerModule* Module, const AnsiString& Kind, const AnsiString& FileName);
  ~TScriptTextDocument() override;

  /// The panes follow the document's new file name, and so does the name of a unit.
  HRESULT FileRenamed(const WideString& AOldName, const WideString& ANewName) override;
  void RenameUnitAfterFile(const AnsiString& OldName, const AnsiString& NewName);
  /// "CodeEditor.<language>.Keywords.<word at the caret>"; empty off a word.
  HRESULT GetContextHelpTopicName(WideString* Result) override;

  /// Half a second after a selection is made, the host's dynamic help shows the help of the word
  /// at the caret; moving the caret or changing the selection starts the wait again.
  TTimer* HelpTimer() const { return FHelpTimer; }
  void HelpTimerElapsed(TObject* Sender = nullptr);

  /// Code insight parsed a unit again: this unit's panes fold by its blocks; a unit of the same
  /// project (not the free documents) may change the colours of this one's identifiers, so the
  /// lines changed since the last time are repainted.
  void ScriptUnitChanged(crossinfo::TUnit* Unit, Byte Code);
  /// Repaints the lines around those changed since the last repaint, styled anew.
  static void RepaintChangedLines(TTextView* Pane);
  /// The full path of the project of the workspace's document of the file; empty when none.
  static AnsiString GetProjectPathOfFile(const AnsiString& FileName);

protected:
  AnsiString GetViewName() override { return "ScriptEditor"; }
  /// The text, then the unit parsed at once.
  void LoadFile(LongBool& Success) override;
  /// A caret move stops the help wait, a selection starts it; an edit or an undo has the unit
  /// parsed again in the background.
  void ViewSourceChanged(TObject* Sender, TEasyEditSourceStates Changes) override;
  void ViewSelectionChanged(TObject* Sender) override;

  /// The window, then the code-insight language of the file tells this document of its units.
  void CreateWindow() override;

private:
  void AttachViewToCrossInfo(const AnsiString& FileName);
  void DetachViewFromCrossInfo(const AnsiString& FileName);
  void RefreshCodeCollapsing(TTextView* Pane, crossinfo::TUnit* Unit);
  bool ActivePaneHasStreamSelection();
  TTimer* FHelpTimer = nullptr;
};

class TScriptDocumentNotifier;

/// A script document of the module (a unit of any script language, and the Tcl kind). It passes
/// run, step and stop requests to the host's scripting system, the run and step requests from
/// the message loop once the command that asked for them has returned (the document is busy
/// until then), and keeps its breakpoint marks in step with the host's breakpoint list.
class TScriptDocument : public TScriptTextDocument,
                        public ScriptModule::IScriptDocumentCommands,
                        public ScriptModule::IScriptText,
                        public ScriptModule::IScriptDocumentDebuggerUI {
  QW_CLASS(TScriptDocument, TScriptTextDocument)
  QW_INTERFACES(TScriptTextDocument, ScriptModule::IScriptDocumentCommands, ScriptModule::IScriptText,
                ScriptModule::IScriptDocumentDebuggerUI)
public:
  TScriptDocument(IServerModule* Module, const AnsiString& Kind, const AnsiString& FileName);
  ~TScriptDocument() override;

  // IScriptDocumentCommands
  HRESULT Run() override;
  HRESULT CanRun(LongBool* Result) override;
  HRESULT RunToCursor() override;
  HRESULT CanRunToCursor(LongBool* Result) override;
  HRESULT StepInto() override;
  HRESULT CanStepInto(LongBool* Result) override;
  HRESULT StepOver() override;
  HRESULT CanStepOver(LongBool* Result) override;
  HRESULT ToggleBreakPointAtCaret() override;
  HRESULT CanToggleBreakPoint(LongBool* Result) override;
  HRESULT ShowEvaluateDialog() override;
  HRESULT CanShowEvaluateDialog(LongBool* Result) override;
  HRESULT AddBreakPoint() override;
  HRESULT CanAddBreakPoint(LongBool* Result) override;
  HRESULT AddWatch() override;
  HRESULT Stop() override;
  HRESULT CanStop(LongBool* Result) override;
  HRESULT SetProjectStartupProc() override;
  HRESULT CanSetProjectStartupProc(LongBool* Result) override;
  HRESULT GetDocumentFileName(WideString* Result) override;
  // IScriptText
  HRESULT GetScriptText(WideString* Result) override;
  // IScriptDocumentDebuggerUI (lines zero-based)
  HRESULT PlaceExecutionPoint(Integer ALine) override;
  HRESULT RemoveExecutionPoint() override;
  HRESULT PlaceErrorLine(Integer ALine, Integer AColumn) override;
  HRESULT RemoveErrorLine() override;
  /// Moves the caret of the active pane; a line out of sight comes to the pane's middle.
  virtual void MoveCaretTo(Integer Column, Integer Line);

  /// Adds a breakpoint to the host's list at the line (one-based), or removes the one there.
  void ToggleBreakpoint(Integer Line) override;
  /// The host's notifications: a loading document shows the host's breakpoints of its file, and
  /// the list's changes of the file's breakpoints change their marks.
  virtual void HandleNotification(INotification* ANotification);

  /// The line (zero-based) shows the host's breakpoint there, or none when the list has none.
  void ShowHostBreakPointOf(RT_ClientServerInterface::IScriptBreakPointList* List, Integer Line);

  /// Takes the debugger's state; the pause hint leaves the status bar once the script pauses or ends.
  void SyncDebuggerState();
  Byte DebuggerState() const { return FDebuggerState; }
  bool Busy() const { return FBusy; }
  /// While the editor itself moves breakpoints in the host's list, their notifications are
  /// ignored.
  bool SuppressBreakPointNotifications = false;

protected:
  AnsiString GetViewName() override { return "ScriptEditor"; }
  /// The editor, then the code explorer of the unit ("QuillworkCodeExplorer").
  void CreateViews() override;
  /// Instruments have their own window, every other kind the script editor.
  TClass GetWindowClass() override;
  /// The window's source knows its document.
  void CreateWindow() override;

private:
  bool IsRunAllowed();
  bool CaretOnText();
  void MarkRunning();
  void Schedule(void (*Proc)(void*));
  /// The debugger with this document's file prepared when it was idle; nil when it stays idle.
  ComPtr<RT_ClientServerInterface::IScriptDebugger> GetIdleDebugger();
  static void DoRun(void* Data);
  static void DoRunToCursor(void* Data);
  static void DoStepInto(void* Data);
  static void DoStepOver(void* Data);
  void Step(bool Into);
  void ShowHostBreakPoint(RT_ClientServerInterface::IBreakPoint* BreakPoint);
  void ApplyBreakPointState(RT_ClientServerInterface::IBreakPoint* BreakPoint);

  Byte FDebuggerState = 0;
  bool FBusy = false;
  ComPtr<TScriptDocumentNotifier> FNotifier;
};

/// A document class of one script language: its base and its to-do comment delimiters.
template <class Base, const char* Start, const char* End>
class TLanguageDocument : public Base {
public:
  using Base::Base;
  AnsiString GetCommentStart() override { return Start; }
  AnsiString GetCommentEnd() override { return End; }
};

inline constexpr char cBraceOpen[] = "{", cBraceClose[] = "}", cQuote[] = "'", cNothing[] = "", cSlashStar[] = "/*",
                      cStarSlash[] = "*/";

#define QW_SCRIPT_DOCUMENT_CLASS(Name, Base, Start, End)          \
  class Name : public TLanguageDocument<Base, Start, End> {       \
    QW_CLASS(Name, Base)                                          \
  public:                                                         \
    using TLanguageDocument<Base, Start, End>::TLanguageDocument; \
  };
QW_SCRIPT_DOCUMENT_CLASS(TDSScriptDocument, TScriptDocument, cBraceOpen, cBraceClose)
QW_SCRIPT_DOCUMENT_CLASS(TVBSScriptDocument, TScriptDocument, cQuote, cNothing)
QW_SCRIPT_DOCUMENT_CLASS(TBasScriptDocument, TScriptDocument, cQuote, cNothing)
QW_SCRIPT_DOCUMENT_CLASS(TJSScriptDocument, TScriptDocument, cSlashStar, cStarSlash)
#undef QW_SCRIPT_DOCUMENT_CLASS

/// An instrument: a Pascal-syntax unit kept in an archive. Renaming it to a ".$$$" name (the
/// host's safe save) copies the archive there first, so the save rewrites a whole archive; a
/// change outside the editor loads it again.
class TInstrumentScriptDocument : public TDSScriptDocument {
  QW_CLASS(TInstrumentScriptDocument, TDSScriptDocument)
public:
  using TDSScriptDocument::TDSScriptDocument;
  HRESULT SetFileName(const WideString& AFileName, WideString* Result) override;
  /// A change of this file outside the editor reloads the document.
  void HandleNotification(INotification* ANotification) override;
};

}  // namespace qw
