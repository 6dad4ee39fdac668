// The run and debug commands of script documents and their breakpoint marks.
#include "base/SafeCall.h"
#include "base/Strings.h"
#include "base/Variant.h"
#include "components/editor/EditSource.h"
#include "editor/TextView.h"
#include "module/CodeExplorer.h"
#include "module/DebugDialogs.h"
#include "module/DebugPanels.h"
#include "module/DelayedCalls.h"
#include "module/ScriptDocuments.h"
#include "module/ScriptEditors.h"
#include "module/ScriptingServices.h"
#include "host-contract/Workspace.h"
#include "server/ScriptingSystem.h"
#include "runtime/Dialogs.h"
#include "runtime/StatusBar.h"

namespace qw {

using namespace RT_ClientServerInterface;
using namespace RT_Workspace;

QW_CLASS_IMPL(TScriptDocument, "ScriptDocuments")

namespace {
// The status bar pane that shows the pause hint from the start of a run until the debugger is seen
// idle or paused.
constexpr Integer cHintPane = 3;
constexpr char16_t cPauseHint[] = u"Use Ctrl+Break to pause the script.";
}  // namespace

/// The client's notification handler for a document. The client keeps it, not the document,
/// which unhooks it when it goes.
class TScriptDocumentNotifier : public TInterfacedObject, public INotificationHandler {
  QW_CLASS(TScriptDocumentNotifier, TInterfacedObject)
  QW_INTERFACES(TInterfacedObject, INotificationHandler)
public:
  explicit TScriptDocumentNotifier(TScriptDocument* Document) : FDocument(Document) {}
  HRESULT HandleNotification(INotification* ANotification) override {
    return SafeCall([&] {
      // After Detach the notifier may still be called by a client that holds it; the call then
      // succeeds and does nothing.
      if (FDocument) FDocument->HandleNotification(ANotification);
    });
  }
  void Detach() { FDocument = nullptr; }

private:
  // Not owning: the document holds the notifier, and its destructor sets this to nil.
  TScriptDocument* FDocument;
};

QW_CLASS_IMPL(TScriptDocumentNotifier, "ScriptDocuments")

TScriptDocument::TScriptDocument(IServerModule* Module, const AnsiString& Kind, const AnsiString& FileName)
    : TScriptTextDocument(Module, Kind, FileName), FNotifier(new TScriptDocumentNotifier(this)) {
  // Without a client the document still works, but is sent no notifications through this handler.
  if (ComPtr<IClient> C = Client()) OleCheck(C->RegisterNotificationHandler(FNotifier.Get()));
}

TScriptDocument::~TScriptDocument() {
  // A posted run or step carries a bare pointer to this document, so it must be withdrawn before
  // the object goes.
  CancelDelayedCalls(this);
  // Detached first, so that a notification arriving during or after the unhooking cannot reach a
  // half destroyed document. The result of unhooking is not checked, because an exception must not
  // leave a destructor.
  FNotifier->Detach();
  if (ComPtr<IClient> C = Client()) C->UnregisterNotificationHandler(FNotifier.Get());
}

void TScriptDocument::CreateViews() {
  TScriptTextDocument::CreateViews();
  ComPtr<IServerDocumentView> Explorer(
      static_cast<IServerDocumentView*>(new TScriptCodeExplorerDocView(static_cast<TServerDocument*>(this))));
  AddView(Explorer.Get());
}

TClass TScriptDocument::GetWindowClass() {
  return SameText(Kind(), "QUILLWORKINSTRUMENT") ? TInstrumentScriptEditor::StaticClass()
                                                 : TScriptEditor::StaticClass();
}

void TScriptDocument::CreateWindow() {
  TScriptTextDocument::CreateWindow();
  // The window and its source exist only after the inherited call. A source of another class is
  // left without the link.
  if (auto* Source = dynamic_cast<TScriptEditSource*>(Window()->Source())) Source->Document = this;
}

// -- Debugger state -------------------------------------------------------------------------------

void TScriptDocument::SyncDebuggerState() {
  // Compares the debugger's real state with the one last recorded here and acts only on a change.
  // MarkRunning records running, so the first call after the script pauses or ends finds a
  // difference and empties the hint pane; further calls in the same state return at once.
  const Byte State = ScriptDebuggerState();
  if (State == FDebuggerState) return;
  FDebuggerState = State;
  if (State == cDebuggerIdle || State == cDebuggerPaused) SetStatusBarState(cHintPane, WideString());
}

// FBusy covers the gap between giving a command and its deferred part, when the debugger does not
// report running yet.
bool TScriptDocument::IsRunAllowed() { return ScriptDebuggerState() != cDebuggerRunning && !FBusy; }

bool TScriptDocument::CaretOnText() {
  const Integer Line = GetCaretLine() - 1;
  return Line >= 0 && Line < GetLineCount();
}

void TScriptDocument::MarkRunning() {
  // Recorded before the debugger is called. Should the script end within that call, the next
  // SyncDebuggerState still sees a change from running to idle and removes the hint.
  FDebuggerState = cDebuggerRunning;
  SetStatusBarState(cHintPane, cPauseHint);
}

void TScriptDocument::Schedule(void (*Proc)(void*)) {
  // Set before the interface update, so that the state queries it leads to already find running
  // disallowed. The posted part clears it again as its first step.
  FBusy = true;
  if (ComPtr<IClient> C = Client())
    if (ComPtr<IGUIManager> GUI = OleCheck(&IClient::GetGUIManager, C)) OleCheck(GUI->UpdateInterfaceState());
  // The command returns before the script starts; the work is done later from the posted call,
  // with this document as its data.
  PostDelayedCall(Proc, this);
}

// Returns a debugger that is ready to go on, not an idle one. A paused debugger is returned as it
// is, so the caller continues the script. An idle one first has this file prepared; if it is idle
// even then, there is nothing to run and the result is nil.
ComPtr<IScriptDebugger> TScriptDocument::GetIdleDebugger() {
  ComPtr<IScriptDebugger> Debugger = RequireScriptDebugger();
  if (OleCheck(&IScriptDebugger::GetState, Debugger) == cDebuggerIdle) {
    OleCheck(RequireScriptingSystem()->PrepareScript(Utf8ToWide(FileName())));
    if (OleCheck(&IScriptDebugger::GetState, Debugger) == cDebuggerIdle) return nullptr;
  }
  return Debugger;
}

// Deferred parts: a failure goes to the user, as the command's own would.
template <class F>
static void Deferred(void* Data, F Part) {
  // Data must be the TScriptDocument pointer that Schedule posted, as the cast from void does not
  // adjust it.
  auto* Doc = static_cast<TScriptDocument*>(Data);
  // Holds a reference for the whole part, so the document outlives the call even if it is closed
  // while the script runs. The cast names one interface base, through which the reference is
  // counted.
  ComPtr<IInterface> Keep(static_cast<ScriptModule::IScriptText*>(Doc));
  try {
    Part(*Doc);
  } catch (const Exception& E) {
    ShowError(E.Message);
  }
}

void TScriptDocument::DoRun(void* Data) {
  Deferred(Data, [](TScriptDocument& D) {
    // Cleared before CanRun is asked, which would otherwise refuse because of this very command.
    D.FBusy = false;
    // Asked again because the debugger may have changed state between the command and this call.
    if (!OleCheck(&TScriptDocument::CanRun, &D)) return;
    if (ComPtr<IScriptDebugger> Debugger = D.GetIdleDebugger()) {
      // Only after a debugger was obtained; otherwise the pause hint would appear with nothing
      // running.
      D.MarkRunning();
      OleCheck(Debugger->Run(Variant()));
    }
  });
}

void TScriptDocument::DoRunToCursor(void* Data) {
  Deferred(Data, [](TScriptDocument& D) {
    D.FBusy = false;
    // The caret may have moved off the text since the command was given, so its line is tested
    // again.
    if (!OleCheck(&TScriptDocument::CanRunToCursor, &D)) return;
    ComPtr<IScriptDebugger> Debugger = D.GetIdleDebugger();
    if (!Debugger) return;
    D.MarkRunning();
    OleCheck(Debugger->RunToCursor(Utf8ToWide(D.FileName()), D.GetCaretLine() - 1));
  });
}

// The common part of both step commands, with the order of DoRun: release FBusy, test again, get
// the debugger, record running, then step. On an idle debugger GetIdleDebugger prepares the script
// first, so a step can also start it.
void TScriptDocument::Step(bool Into) {
  FBusy = false;
  if (!IsRunAllowed()) return;
  ComPtr<IScriptDebugger> Debugger = GetIdleDebugger();
  if (!Debugger) return;
  MarkRunning();
  OleCheck(Into ? Debugger->StepInto() : Debugger->StepOver());
}

void TScriptDocument::DoStepInto(void* Data) {
  Deferred(Data, [](TScriptDocument& D) { D.Step(true); });
}

void TScriptDocument::DoStepOver(void* Data) {
  Deferred(Data, [](TScriptDocument& D) { D.Step(false); });
}

// -- Commands -------------------------------------------------------------------------------------

HRESULT TScriptDocument::Run() {
  // Success means only that the run was posted. What fails later is shown to the user by Deferred
  // and does not reach this caller.
  return SafeCall([&] { Schedule(&DoRun); });
}
HRESULT TScriptDocument::CanRun(LongBool* Result) {
  return SafeCall([&] {
    // Of the state queries only this one updates the recorded state, so the pause hint goes when
    // the host next asks whether the script can run.
    SyncDebuggerState();
    *Result = IsRunAllowed() ? -1 : 0;
  });
}
HRESULT TScriptDocument::RunToCursor() {
  return SafeCall([&] { Schedule(&DoRunToCursor); });
}
HRESULT TScriptDocument::CanRunToCursor(LongBool* Result) {
  return SafeCall([&] { *Result = IsRunAllowed() && CaretOnText() ? -1 : 0; });
}
HRESULT TScriptDocument::StepInto() {
  return SafeCall([&] { Schedule(&DoStepInto); });
}
HRESULT TScriptDocument::CanStepInto(LongBool* Result) {
  return SafeCall([&] { *Result = IsRunAllowed() ? -1 : 0; });
}
HRESULT TScriptDocument::StepOver() {
  return SafeCall([&] { Schedule(&DoStepOver); });
}
HRESULT TScriptDocument::CanStepOver(LongBool* Result) {
  return SafeCall([&] { *Result = IsRunAllowed() ? -1 : 0; });
}
HRESULT TScriptDocument::ToggleBreakPointAtCaret() {
  return SafeCall([&] {
    // The caret line is passed on counted from 1; ToggleBreakpoint converts it.
    if (CaretOnText()) ToggleBreakpoint(GetCaretLine());
  });
}
HRESULT TScriptDocument::CanToggleBreakPoint(LongBool* Result) {
  return SafeCall([&] { *Result = CaretOnText() ? -1 : 0; });
}
HRESULT TScriptDocument::ShowEvaluateDialog() {
  return SafeCall([&] {
    // The command tests its own condition, so calling it directly while the script is not paused
    // does nothing.
    if (!OleCheck(&TScriptDocument::CanShowEvaluateDialog, this)) return;
    TEasyEditSource* Source = ActivePane()->EditSource();
    AnsiString Expression = Source->SelText();
    // A selection takes precedence; the word at the caret is used only when nothing is selected.
    // Both may be empty, and the dialog is then opened with an empty expression.
    if (Expression.empty()) Expression = Source->WordAtCaret();
    ShowEvaluateForm(Expression);
  });
}
HRESULT TScriptDocument::CanShowEvaluateDialog(LongBool* Result) {
  return SafeCall([&] { *Result = ScriptDebuggerState() == cDebuggerPaused ? -1 : 0; });
}
HRESULT TScriptDocument::AddBreakPoint() {
  return SafeCall([] { TfrmQuillworkBreakPoints::AddBreakPoint(); });
}
HRESULT TScriptDocument::CanAddBreakPoint(LongBool* Result) {
  *Result = -1;
  return S_OK;
}
HRESULT TScriptDocument::AddWatch() {
  return SafeCall([&] {
    WideString Expression = Utf8ToWide(ActivePane()->EditSource()->WordAtCaret());
    // The dialog starts from the word at the caret. When it returns false, no watch is added and
    // the panel is not shown.
    if (!ExecuteWatchDialog(true, Expression)) return;
    TWatchForm::AddWatch(Expression);
    ShowModulePanel(u"QuillworkWatchList");
  });
}
HRESULT TScriptDocument::Stop() {
  return SafeCall([&] {
    LongBool Can = 0;
    OleCheck(CanStop(&Can));
    // Tested here too, so the debugger is not called when there is nothing to stop.
    if (Can) OleCheck(RequireScriptDebugger()->Stop());
  });
}
HRESULT TScriptDocument::CanStop(LongBool* Result) {
  return SafeCall([&] {
    // A run that is posted but not started yet counts as well, through FBusy.
    const Byte State = ScriptDebuggerState();
    *Result = State == cDebuggerRunning || State == cDebuggerPaused || FBusy ? -1 : 0;
  });
}
HRESULT TScriptDocument::SetProjectStartupProc() {
  return SafeCall([&] {
    ComPtr<IWorkspace> Workspace = GetWorkspace();
    if (!Workspace) return;
    // The file leads to its workspace document and that to its project; when either is missing,
    // the command ends quietly.
    ComPtr<IDocument> Document = OleCheck(&IWorkspace::DM_GetDocumentFromPath, Workspace, Utf8ToWide(FileName()));
    ComPtr<IProject> Project = Document ? OleCheck(&IDocument::DM_Project, Document) : nullptr;
    if (!Project) return;
    const WideString Path = OleCheck(&IProject::DM_ProjectFullPath, Project);
    ComPtr<IProject> Free = OleCheck(&IWorkspace::DM_FreeDocumentsProject, Workspace);
    // Files outside a real project belong to the free documents project, which takes no startup
    // procedure here. It is recognised by its full path.
    if (Free && OleCheck(&IProject::DM_ProjectFullPath, Free) == Path) return;
    ComPtr<IScriptingSystem> System = RequireScriptingSystem();
    const WideString Current = OleCheck(&IScriptingSystem::GetProjectStartupProc, System, Path);
    const WideString Chosen = OleCheck(&IScriptingSystem::ChooseProjectStartupProc, System, Path, Current);
    // An empty choice stores nothing, so the current startup procedure stays.
    if (!Chosen.empty()) OleCheck(System->StoreProjectStartupProc(Path, Chosen));
  });
}
HRESULT TScriptDocument::CanSetProjectStartupProc(LongBool* Result) {
  // The answer is turned round: a free document gives 0, a document of a project -1.
  return SafeCall([&] { *Result = IsFreeDocument(Utf8ToWide(FileName())) ? 0 : -1; });
}
HRESULT TScriptDocument::GetDocumentFileName(WideString* Result) {
  return SafeCall([&] { *Result = Utf8ToWide(FileName()); });
}
HRESULT TScriptDocument::GetScriptText(WideString* Result) {
  return SafeCall([&] { GetText(*Result); });
}

// -- Execution point and error line ------------------------------------------------------------

void TScriptDocument::MoveCaretTo(Integer Column, Integer Line) {
  TTextView* Pane = ActivePane();
  const bool Visible = Line >= Pane->TopLine() && Line <= Pane->TopLine() + Pane->VisibleRows();
  Pane->EditSource()->SetCaret({Column, Line});
  // A line already in view does not scroll, which keeps the text still while stepping through
  // nearby lines.
  if (!Visible) Pane->MakeCaretVisible(true);
}

HRESULT TScriptDocument::PlaceExecutionPoint(Integer ALine) {
  return SafeCall([&] {
    // The caret goes first, to the start of the line, and the mark is then set in the same active
    // pane.
    MoveCaretTo(0, ALine);
    SetExecutionPointMark(ActivePane(), ALine);
  });
}

HRESULT TScriptDocument::RemoveExecutionPoint() {
  return SafeCall([&] {
    ClearExecutionPointMark(ActivePane());
    // A value shown while the script stood still is stale once it goes on.
    ActivePane()->HideHint();
    ActivePane()->Invalidate();
  });
}

HRESULT TScriptDocument::PlaceErrorLine(Integer ALine, Integer AColumn) {
  return SafeCall([&] {
    // Unlike the execution point, an error also has a column, and the caret is placed on it.
    MoveCaretTo(AColumn, ALine);
    SetErrorLineMark(ActivePane(), ALine);
  });
}

HRESULT TScriptDocument::RemoveErrorLine() {
  return SafeCall([&] {
    ClearErrorLineMark(ActivePane());
    ActivePane()->Invalidate();
  });
}

// -- Breakpoints ----------------------------------------------------------------------------------

void TScriptDocument::ToggleBreakpoint(Integer Line) {
  ComPtr<IScriptBreakPointList> List = RequireBreakPointList();
  const WideString File = Utf8ToWide(FileName());
  if (OleCheck(&IScriptBreakPointList::Find, List, File, Line - 1)) OleCheck(List->Remove(File, Line - 1));
  else OleCheck(List->Add(File, Line - 1, WideString(), -1));
}

void TScriptDocument::ShowHostBreakPoint(IBreakPoint* BreakPoint) {
  // The mark must exist before its enabled or disabled look is applied.
  AddBreakpointMark(OleCheck(&IBreakPoint::GetLine, BreakPoint) + 1);
  ApplyBreakPointState(BreakPoint);
}

void TScriptDocument::ShowHostBreakPointOf(IScriptBreakPointList* List, Integer Line) {
  // Line counts from 0 here and marks count from 1. The mark is taken away first and comes back
  // only if the list still has a breakpoint on that line, so a deleted one leaves no mark.
  RemoveBreakpointMark(Line + 1);
  ComPtr<IFileBreakPointList> Points =
      OleCheck(&IScriptBreakPointList::GetFileBreakPoints, List, Utf8ToWide(FileName()));
  for (Integer I = 0, N = Points ? OleCheck(&IFileBreakPointList::GetCount, Points) : 0; I < N; ++I) {
    ComPtr<IBreakPoint> Point;
    if (Supports(OleCheck(&IFileBreakPointList::GetItem, Points, I), Point) &&
        OleCheck(&IBreakPoint::GetLine, Point) == Line)
      ShowHostBreakPoint(Point.Get());
  }
}

void TScriptDocument::ApplyBreakPointState(IBreakPoint* BreakPoint) {
  // Changes the look of a mark only; adding one is left to ShowHostBreakPoint.
  const Integer Line = OleCheck(&IBreakPoint::GetLine, BreakPoint) + 1;
  if (OleCheck(&IBreakPoint::GetEnabled, BreakPoint)) MarkEnabledBreakpoint(Line);
  else MarkDisabledBreakpoint(Line);
}

// Handles three things in turn: this document coming to the front, its file being loaded, and a
// change to one breakpoint. Notifications may concern other documents, so each branch compares the
// document or file name with its own before acting.
void TScriptDocument::HandleNotification(INotification* ANotification) {
  ComPtr<IDocumentNotification> Doc;
  // Coming to the front, the document looks whether its files changed on disk.
  if (Supports(ANotification, Doc) && OleCheck(&IDocumentNotification::GetCode, Doc) == cDocumentActivating) {
    // Two pointers are equal only when they point to the same interface base, hence the cast
    // through TServerDocument.
    if (OleCheck(&IDocumentNotification::GetServerDocument, Doc).Get() == static_cast<IServerDocument*>(static_cast<TServerDocument*>(this)))
      CheckFilesOnDisk();
    return;
  }
  if (Supports(ANotification, Doc) && OleCheck(&IDocumentNotification::GetCode, Doc) == cDocumentLoading) {
    ComPtr<IServerDocument> Document = OleCheck(&IDocumentNotification::GetServerDocument, Doc);
    // Breakpoints live in the host's list, so a document being loaded gets its marks from there.
    // The file is matched by name, without regard to case.
    if (!Document || !SameText(WideToUtf8(OleCheck(&IServerDocument::GetFileName, Document)), FileName())) return;
    ComPtr<IScriptingSystem> System = GetScriptingSystem();
    ComPtr<IScriptBreakPointList> List = System ? OleCheck(&IScriptingSystem::GetBreakPointList, System) : nullptr;
    ComPtr<IFileBreakPointList> Points =
        List ? OleCheck(&IScriptBreakPointList::GetFileBreakPoints, List, Utf8ToWide(FileName())) : nullptr;
    if (!Points) return;
    for (Integer I = 0, N = OleCheck(&IFileBreakPointList::GetCount, Points); I < N; ++I) {
      ComPtr<IBreakPoint> Point;
      if (ComPtr<IInterface> Item = OleCheck(&IFileBreakPointList::GetItem, Points, I); Supports(Item, Point))
        ShowHostBreakPoint(Point.Get());
    }
    return;
  }
  ComPtr<IBreakPointNotification> Change;
  // While the flag is set, changes to breakpoints are ignored; the two document cases above are
  // still handled.
  if (SuppressBreakPointNotifications || !Supports(ANotification, Change)) return;
  ComPtr<IBreakPoint> Point = OleCheck(&IBreakPointNotification::GetBreakPoint, Change);
  if (!Point || !SameText(WideToUtf8(OleCheck(&IBreakPoint::GetFileName, Point)), FileName())) return;
  // Code 0 adds the mark with its state, 1 removes it and 2 only changes its look. Other codes are
  // ignored.
  switch (OleCheck(&IBreakPointNotification::GetCode, Change)) {
    case 0: ShowHostBreakPoint(Point.Get()); break;
    case 1: RemoveBreakpointMark(OleCheck(&IBreakPoint::GetLine, Point) + 1); break;
    case 2: ApplyBreakPointState(Point.Get()); break;
    default: break;
  }
}

}  // namespace qw
