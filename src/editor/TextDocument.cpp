/*
 * Implements the text document that the host opens, saves and sends commands to, on top of a
 * window with two panes over one text. CreateViews makes the window and its view, AfterCreateViews
 * hooks the panes' events to the document, and the destructor unhooks them because the window
 * outlives it. Loading and saving share a note of the file on disk, which is compared before a
 * save and when the document checks its files. Edits of the text mostly go to the window's source,
 * while caret, selection and scrolling go through the active pane. The two functions at the end
 * install and remove what the editor sets up for the whole module.
 */
#include "editor/TextDocument.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>

#include "base/ComStream.h"
#include "base/Exceptions.h"
#include "base/Files.h"
#include "base/Streams.h"
#include "base/Paths.h"
#include "components/editor/Print.h"
#include "base/SafeCall.h"
#include "base/ScopeExit.h"
#include "base/StringList.h"
#include "base/Strings.h"
#include "components/editor/EditorCommands.h"
#include "editor/FindReplDialog.h"
#include "editor/InFilesThread.h"
#include "editor/SearchSettings.h"
#include "editor/Startup.h"
#include "editor/TextEditorPreferences.h"
#include "editor/TextHighlighter.h"
#include "editor/TextPrinting.h"
#include "editor/TextSource.h"
#include "editor/TextWindow.h"
#include "host-contract/ClientProcs.h"
#include "host-contract/ClientServerInterface.h"
#include "server/FileOwnership.h"
#include "host-contract/Workspace.h"
#include "runtime/Param.h"
#include "runtime/Dialogs.h"
#include "runtime/Paths.h"
#include "host-contract/VFSAPI.h"
#include "ui/Dialogs.h"
#include "ui/Hooks.h"

namespace qw {

QW_CLASS_IMPL(TViewNotification_PositionChanged, "TextDocument")
QW_CLASS_IMPL(TTextServerDocumentView, "TextDocument")
QW_CLASS_IMPL(TTextDocument, "TextDocument")

using namespace RT_ClientServerInterface;
using namespace RT_Workspace;

namespace {

// Without a workspace the answer is null, which callers take as a document outside any project. A
// lookup that fails raises through OleCheck.
ComPtr<IDocument> WorkspaceDocumentOf(const AnsiString& Path) {
  ComPtr<IWorkspace> W = GetWorkspace();
  return W ? OleCheck(&IWorkspace::DM_GetDocumentFromPath, W, Utf8ToWide(Path)) : nullptr;
}

// True when the name is present and its trimmed text is a whole number. DoSetViewState relies on
// this to skip a missing or damaged field and still apply the others.
bool ParamInteger(std::string_view Text, std::string_view Name, Integer& Value) {
  AnsiString S;
  return GetState_ParameterFromString(Text, Name, S) && TryStrToInt(Trim(S), Value);
}

}  // namespace

// ---- The view

TTextServerDocumentView::TTextServerDocumentView(const AnsiString& Name, TTextWindow* Window, TTextDocument* Document)
    : TServerDocumentEditorView(Name, static_cast<IServerDocument*>(static_cast<TServerDocument*>(Document)), Window),
      FWindow(Window) {}

// Writes the active pane's state as text such as "X=4|Y=10|Top=3|Left=0". The names must match
// those DoSetViewState reads, and the numbers are the editor's own zero-based ones.
AnsiString TTextServerDocumentView::GetViewStateString() {
  TTextView* Pane = FWindow->GetActiveView();
  const TPoint C = Pane->EditSource()->Caret();
  return "X=" + IntToStr(C.X) + "|Y=" + IntToStr(C.Y) + "|Top=" + IntToStr(Pane->TopLine()) +
         "|Left=" + IntToStr(Pane->FirstVisibleColumn());
}

void TTextServerDocumentView::DoSetViewState(const WideString& State) {
  const AnsiString S = WideToUtf8(State);
  TTextView* Pane = FWindow->GetActiveView();
  Integer X = 0, Y = 0, V = 0;
  // The caret moves only when both coordinates can be read. It is set before the scroll position,
  // so that the stored top line and left column have the last word on what is visible.
  if (ParamInteger(S, "X", X) && ParamInteger(S, "Y", Y)) Pane->EditSource()->SetCaret({X, Y});
  if (ParamInteger(S, "Top", V)) Pane->SetTopLine(V);
  // The state holds a column, but the pane scrolls by pixels: column 5 with characters 8 pixels
  // wide gives 40.
  if (ParamInteger(S, "Left", V)) Pane->SetLeftPixel(V * Pane->CharWidth());
}

// ---- Construction

TTextDocument::TTextDocument(IServerModule* Module, const AnsiString& Kind, const AnsiString& FileName)
    : THighlightedDocument(Module, Kind, FileName) {}

void TTextDocument::CreateViews() {
  // The window has to exist first, because the view made by CreateEditorView takes it in its
  // constructor.
  CreateWindow();
  ComPtr<IServerDocumentView> View(static_cast<IServerDocumentView*>(CreateEditorView()));
  AddView(View.Get());
}

TTextServerDocumentView* TTextDocument::CreateEditorView() {
  return new TTextServerDocumentView(GetViewName(), FWindow, this);
}

void TTextDocument::CreateWindow() {
  // The cast is unchecked, so GetWindowClass must answer TTextWindow or a class derived from it.
  FWindow = static_cast<TTextWindow*>(GetWindowClass()->Create(Application));
  FWindow->Document = this;
  for (TTextView* Pane : {FWindow->FirstPane(), FWindow->SecondPane()}) Pane->FileName = FileName();
  // This callback and the handler below hold a plain pointer to the document. The destructor
  // clears both, as the window may still run after the document is gone.
  FWindow->CurrentDocumentTest = [this] { return IsCurrentDocument(); };
  FWindow->Source()->OnModifiedChanged = TNotifyEvent(&TTextDocument::ModifiedChanged, this);
}

TClass TTextDocument::GetWindowClass() { return TTextWindow::StaticClass(); }

void TTextDocument::AfterCreateViews() {
  THighlightedDocument::AfterCreateViews();
  for (TTextView* Pane : {FWindow->FirstPane(), FWindow->SecondPane()}) {
    Pane->OnGutterClick = TGutterClickEvent(&TTextDocument::ViewGutterClick, this);
    Pane->OnTextChanged = TTextChangedEvent(&TTextDocument::ViewTextChanged, this);
  }
  TTextView* Panes[2] = {FWindow->FirstPane(), FWindow->SecondPane()};
  for (size_t I = 0; I < 2; ++I) {
    // The handler a pane already had is kept before it is replaced, one for each pane.
    // ViewSourceChanged calls it after the document's own work, so both listeners go on receiving
    // the event.
    FPreviousSourceChanged[I] = Panes[I]->OnSourceChanged;
    Panes[I]->OnSourceChanged = TSourceChangedEvent(&TTextDocument::ViewSourceChanged, this);
  }
  FExecutionPointShown = false;
  FCodePointSource.clear();
  AttachDebuggerMonitors();
  FToDoList = std::make_unique<TStringList>();
}

TAbstractHighlighter* TTextDocument::CreateHighlighter() {
  return new TTextHighlighter(static_cast<IServerDocument*>(static_cast<TServerDocument*>(this)));
}

// Everything that points from the window to this document is cleared here, since the view frees
// the window later and an event in between would reach a destroyed object.
TTextDocument::~TTextDocument() {
  if (FWindow) {
    for (TTextView* Pane : {FWindow->FirstPane(), FWindow->SecondPane()}) {
      Pane->OnSourceChanged = nullptr;
      Pane->OnTextChanged = nullptr;
      Pane->OnGutterClick = nullptr;
    }
    FWindow->Source()->OnModifiedChanged = nullptr;
    FWindow->Document = nullptr;
    FWindow->CurrentDocumentTest = nullptr;
  }
  DetachDebuggerMonitors();
  // The view frees the window.
}

TTextView* TTextDocument::ActivePane() const { return FWindow->GetActiveView(); }

// ---- Load and save

void TTextDocument::LoadFile(LongBool& Success) {
  // Each load starts afresh: a file that could not be read earlier may be saved again once a later
  // load gets through.
  FUnreadFile.clear();
  const AnsiString Name = FileName();
  // A document named after a file that is not there (or cannot be read) did not load: the
  // host must not take the empty text for the file's. It still takes the language and the editor's
  // settings of its name, for a new file that saving will write.
  const bool Existing = IsFullPathToExistingFile(Name);
  // What is read is noted (a file not there yet as none): a later change of it by another program
  // is told of. A new document's name has no folder and stands for no file.
  if (IsFullPathToFile(Name)) FDiskCopy.Take(Name);
  else FDiskCopy.Forget();
  if (!Existing && IsFullPathToFile(Name)) {
    FWindow->SetupSyntaxParser(Name);
    Success = 0;
    return;
  }
  bool Loaded = false;
  try {
    Loaded = FWindow->LoadFromFile(Name);
  } catch (const std::exception& E) {
    // The editor does not hold the file's text: a save must not write it over the file.
    FUnreadFile = Name;
    // WriteText quotes this reason when it refuses to save over the file.
    FUnreadReason = E.what();
    throw;
  }
  // The text just read is the starting point for GetTextChanged, so whatever was noted before it
  // is dropped.
  if (Existing) FWindow->TextChangedSinceLoad = false;
  if (Existing && !FWindow->FileFormat.Unwritable.empty())
    AddDocumentMessage("[Read Only]",
                       ExtractFileName(Name) + " is open read-only: " + FWindow->FileFormat.Unwritable + ".", Name, 73);
  // The marks sit on lines of the text, so they are set again once the new text is in place.
  RefreshBreakpointMarks();
  if (FStatusMonitor) FStatusMonitor->StateChanged();
  // A true LongBool is -1, with all bits set, which is the form the other methods here return as
  // well.
  Success = Loaded ? -1 : 0;
}

// When the user declines to save over a changed file, the save is reported as not done and nothing
// is written.
void TTextDocument::SaveFile(const WideString& Kind, LongBool& Success) {
  if (!ConfirmSaveOverDisk()) {
    Success = 0;
    return;
  }
  WriteText(Kind, Success);
}

void TTextDocument::WriteText(const WideString& Kind, LongBool& Success) {
  // The names are compared so that the block holds for the unreadable file alone; saving the same
  // document under another name goes through.
  if (!FUnreadFile.empty() && FUnreadFile == FileName()) {
    Success = 0;
    ReportFileMessage("[File Not Saved]", ExtractFileName(FileName()) + " was left as it was (it could not be read: " +
                                              FUnreadReason + ")");
    return;
  }
  Success = FWindow->SaveToFile(WideToUtf8(Kind), FileName()) ? -1 : 0;
  // After a successful write the file on disk is the document's own. Noting it keeps
  // CheckFilesOnDisk from taking this save for a change by another program.
  if (Success) FDiskCopy.Take(FileName());
}

// Goes through the files the document consists of and asks about each one that differs from what
// was read. The first refusal ends the walk and cancels the whole save, so later files are not
// asked about.
bool TTextDocument::ConfirmSaveOverDisk() {
  for (const TDiskFile& File : DiskFiles()) {
    // Skips a file of which nothing was noted, and one whose note belongs to another name, as
    // there is nothing to compare it with.
    if (File.Copy->FileName().empty() || File.Copy->FileName() != File.Name) continue;
    const AnsiString Name = ExtractFileName(File.Name);
    AnsiString Question;
    switch (File.Copy->SinceRead()) {
      case TDiskCopy::dcSame: continue;
      case TDiskCopy::dcChanged: Question = Name + " has been changed by another program since it was read. Save over it?"; break;
      case TDiskCopy::dcDeleted: Question = Name + " has been deleted since it was read. Save it again?"; break;
    }
    // Asked, the person has heard of the change: coming to the front again tells it no more.
    File.Copy->MarkSeen();
    // Any answer but Yes, closing the box included, leaves the file alone.
    if (MessageDlg(Question, mtConfirmation, mbYesNo, 0) != mrYes) {
      ReportFileMessage("[File Not Saved]", ExtractFileName(FileName()) + " was not saved: " + Name + " was left as it is on disk");
      return false;
    }
  }
  return true;
}

void TTextDocument::CheckFilesOnDisk() {
  // The question's own window takes the front from the document and gives it back.
  if (FCheckingDisk) return;
  auto Checking = ScopedValue(FCheckingDisk, true);
  for (const TDiskFile& File : DiskFiles()) {
    if (File.Copy->FileName().empty() || File.Copy->FileName() != File.Name) continue;
    const AnsiString Name = ExtractFileName(File.Name);
    // SinceSeen is asked here, where saving asks SinceRead: this check is about changes the user
    // has not been told of yet.
    switch (File.Copy->SinceSeen()) {
      case TDiskCopy::dcSame: continue;
      case TDiskCopy::dcDeleted:
        File.Copy->MarkSeen();
        MessageDlg(Name + " has been deleted. Its text stays open here; saving writes the file again.", mtWarning, {mbOK}, 0);
        continue;
      case TDiskCopy::dcChanged: break;
    }
    LongBool Modified = 0;
    OleCheck(GetModified(&Modified));
    const AnsiString Lost = Modified ? " The changes made here will be lost." : "";
    if (MessageDlg(Name + " has been changed by another program. Reload it?" + Lost, mtConfirmation, mbYesNo, 0) == mrYes) {
      // Reloading reads the document again as a whole, so the files left in the list need no
      // question of their own.
      ReloadFromDisk();
      return;
    }
    // The user keeps the text, and the change is marked as seen so that the next check does not
    // ask about it again.
    File.Copy->MarkSeen();
  }
}

// The modified flag is dropped before the load, the user having agreed to lose the changes. The
// stored file date is brought up to date after it.
void TTextDocument::ReloadFromDisk() {
  OleCheck(SetModified(0));
  LongBool Loaded = 0;
  LoadFile(Loaded);
  OleCheck(UpdateModifiedDate());
}

void TTextDocument::ReportFileMessage(std::string_view Class, const AnsiString& Text) {
  // Standard error has it too: a run without a display has no one to read the panel.
  std::fprintf(stderr, "%s %s\n", AnsiString(Class).c_str(), Text.c_str());
  // A string_view need not end in a zero, so the class was copied into a string for the "%s"
  // above. Flushing gets the line out even if the process ends soon after.
  std::fflush(stderr);
  AddDocumentMessage(Class, Text, FileName(), 3);
}

HRESULT TTextDocument::SupportsReload(LongBool* Result) {
  *Result = -1;
  return S_OK;
}

// The source's flag is the one that counts. The framework keeps a flag of its own, which
// ModifiedChanged brings into line.
HRESULT TTextDocument::GetModified(LongBool* Result) {
  *Result = FWindow->Source()->Modified() ? -1 : 0;
  return S_OK;
}

HRESULT TTextDocument::SetModified(LongBool Value) {
  // Setting the flag on the source makes its OnModifiedChanged run ModifiedChanged, which passes
  // the value on to the framework. SafeCall turns an exception into a failure code for the caller.
  return SafeCall([&] { FWindow->Source()->SetModified(Value != 0); });
}

// The framework broadcasts the change when the flag it keeps differs from the source's.
void TTextDocument::ModifiedChanged(TObject*) { TServerDocument::SetModified(FWindow->Source()->Modified() ? -1 : 0); }

void TTextDocument::Reload(TCommandBuffer) {
  if (MessageDlg("Reloading will lose all changes. Continue?", mtConfirmation, {mbYes, mbNo}, 0) != mrYes) return;
  LongBool Ignored = 0;
  LoadFile(Ignored);
}

// ---- Editor events

void TTextDocument::ViewTextChanged(TObject*, Integer, Integer) {
  ComPtr<IClient> C = Client();
  if (!C) return;
  // While the client is closing down, neither the workspace's date nor the preview is touched.
  if (OleCheck(&IClient::IsQuitting, C)) return;
  if (ComPtr<IDocument> D = WorkspaceDocumentOf(FileName())) OleCheck(D->DM_UpdateDateModified());
  if (ComPtr<IDocumentPreviewManager> P = OleCheck(&IClient::GetDocumentPreviewManager, C))
    OleCheck(P->InvalidatePreview(static_cast<TServerDocument*>(this)));
}

void TTextDocument::ViewSourceChanged(TObject* Sender, TEasyEditSourceStates Changes) {
  if (Changes.Contains(csPositionChanged)) {
    // The caret comes from the active pane, even when the other pane sent the event.
    ComPtr<IViewNotification> N(new TViewNotification_PositionChanged(ActivePane()->EditSource()->Caret()));
    NotifyViews(N.Get());
  }
  // The pane's own handler: each pane may have its own (code insight attaches one per pane).
  const TSourceChangedEvent& Previous = FPreviousSourceChanged[Sender == FWindow->SecondPane() ? 1 : 0];
  if (Previous) Previous(Sender, Changes);
}

// Any failure on the way to the current view's document counts as no. The document is recognised
// by comparing interface pointers, so the cast has to lead to the same IServerDocument that the
// host holds.
bool TTextDocument::IsCurrentDocument() {
  ComPtr<IServerDocumentView> View = GetClientCurrentView();
  if (!View) return false;
  ComPtr<IServerDocument> Doc;
  if (FAILED(View->GetOwnerDocument(Doc.Put())) || !Doc) return false;
  return static_cast<IServerDocument*>(static_cast<TServerDocument*>(this)) == Doc.Get();
}

// Looks beside the document first: "defs.h" named in "src/main.c" gives "src/defs.h". Failing
// that, a project document whose name matches without regard to case is taken. If neither is found
// the first path comes back although no such file exists, and OpenFileAtCursor offers it in its
// dialog.
AnsiString TTextDocument::ResolveFileName(const AnsiString& Name) {
  AnsiString Full = ExpandFileName(IncludeTrailingPathDelimiter(ExtractFilePath(FileName())) + Name);
  if (VFSAPI::VFS_FileExists(Full)) return Full;
  if (ComPtr<IDocument> D = WorkspaceDocumentOf(FileName()))
    if (ComPtr<IProject> P = OleCheck(&IDocument::DM_Project, D)) {
      const Integer Count = OleCheck(&IProject::DM_LogicalDocumentCount, P);
      for (Integer I = 0; I < Count; ++I) {
        ComPtr<IDocument> L = OleCheck(&IProject::DM_LogicalDocuments, P, I);
        if (L && SameText(WideToUtf8(OleCheck(&IDocument::DM_FileName, L)), Name))
          return WideToUtf8(OleCheck(&IDocument::DM_FullPath, L));
      }
    }
  return Full;
}

void TTextDocument::OpenFileAtCursor(TCommandBuffer) {
  TSysCharSet Extra;
  // Taking these characters out of the delimiters makes "inc/defs.h" one word; otherwise the word
  // at the caret would end at the slash or the dot.
  for (char C : {'.', '/', '\\'}) Extra.Include(C);
  WideString Word;
  GetWordAtCursorEx(Extra, Word);
  AnsiString Full = ResolveFileName(GetWindowsFileName(WideToUtf8(Word)));
  if (!FileExists(Full)) {
    auto Dialog = std::make_unique<TOpenDialog>(nullptr);
    Dialog->SetFileName(Full);
    Dialog->SetFilter("All Files (*.*)|*.*");
    Dialog->SetTitle("Open");
    Dialog->SetOptions({ofFileMustExist, ofPathMustExist, ofHideReadOnly, ofEnableSizing});
    if (Dialog->Execute()) Full = Dialog->FileName();
  }
  // A cancelled dialog leaves the missing path in place, and this test ends the command quietly.
  if (!FileExists(Full)) return;
  // The path goes into the parameter text encoded, so that "|" or "=" in it stay part of it.
  AnsiString Params = "FileName=" + EncodeParameterString(Full);
  // The launcher takes a writable buffer with its size, so the text is copied into a vector. The
  // closing zero is part of the size passed on.
  std::vector<AnsiChar> Buffer(Params.begin(), Params.end());
  Buffer.push_back(0);
  SendProcessLauncherMessage("WorkspaceManager:OpenObject", Buffer.data(), Integer(Buffer.size()), nullptr);
}

// ---- Snippets and the clipboard

HRESULT TTextDocument::CreateSnippetFile(IServerDocumentView*, const WideString& File, TSnippetCreationMode, Boolean,
                                         Boolean* Result) {
  return SafeCall([&] {
    TStringList Lines;
    Lines.SetText(ActivePane()->EditSource()->SelText());
    Lines.SaveToFile(WideToUtf8(File));
    *Result = true;
  });
}

HRESULT TTextDocument::GetSnippetView(IServerDocumentView** Result) {
  return GetViewByName(Utf8ToWide(GetViewName()), Result);
}

HRESULT TTextDocument::PlaceSnippet(const WideString& File, IServerDocumentView*) {
  return SafeCall([&] {
    TStringList Lines;
    Lines.LoadFromFile(WideToUtf8(File));
    AnsiString Text = Lines.Text();
    // The string list ends its last line with a line break, which would split the line at the
    // caret. At most one break is removed: "a\r\nb\r\n" is inserted as "a\r\nb".
    if (!Text.empty() && Text.back() == '\n') Text.pop_back();
    if (!Text.empty() && Text.back() == '\r') Text.pop_back();
    // Inserted straight at the caret: the clipboard and whatever it holds stay untouched.
    InsertText(Text);
  });
}

HRESULT TTextDocument::CanCreateSnippet(IServerDocumentView*, TSnippetCreationMode, Boolean, Boolean* Result) {
  *Result = ActivePane()->EditSource()->HasSelection();
  return S_OK;
}

// Replaces the selection, if there is one. On a read-only text it does nothing and reports
// nothing, so a caller that needs to know must ask GetReadOnly first.
void TTextDocument::InsertText(std::string_view Text) {
  TEasyEditSource* S = FWindow->Source();
  if (S->ReadOnly()) return;
  S->ReplaceSelection(Text);
}

HRESULT TTextDocument::Clipboard_PasteFormat(Integer Format, LongBool* Result) {
  return SafeCall([&] {
    *Result = 0;
    // Format 1 is the one that Clipboard_GetFormat lists; a request for another format is passed
    // over without an error.
    if (Format == 1) ActivePane()->ExecuteCommand(ecPaste);
  });
}

HRESULT TTextDocument::Clipboard_GetFormat(Integer Index, Integer* Result) {
  *Result = Index == 0 ? 1 : 0;
  return S_OK;
}

HRESULT TTextDocument::Clipboard_GetFormatCount(Integer* Result) {
  *Result = 1;
  return S_OK;
}

// ---- Preferences

void TTextDocument::StorePreferences() { EditorPreferences().Assign(ActivePane()->Preferences()); }

// The order matters: the active pane's settings become the shared ones, the colour scheme is
// applied to them, they are saved, and the broadcast comes last so that its receivers find the
// finished settings.
void TTextDocument::ApplyPreferences() {
  StorePreferences();
  ApplyColorScheme(EditorPreferences().ColorSpeedSetting);
  SaveTextEditorPreferences();
  BroadcastPreferencesChanged();
}

void TTextDocument::BroadcastPreferencesChanged() {
  ComPtr<IClient> C = Client();
  if (!C) return;
  ComPtr<ISystemNotification> N(new TSystemNotification(cTextEditPreferencesChanged));
  OleCheck(C->BroadcastNotification(N.Get()));
}

void TTextDocument::ApplyEditorPreferences() { FWindow->ApplyEditorPreferences(EditorPreferences()); }

void TTextDocument::RefreshSyntaxParser() {
  for (TTextView* Pane : {FWindow->FirstPane(), FWindow->SecondPane()}) Pane->PrepareSyntaxParser(FWindow->Parser());
}

// ---- ITextDocument

Integer TTextDocument::GetLineCount() { return FWindow->GetLineCount(); }

void TTextDocument::GetLine(Integer Index, AnsiChar* Dest, Integer DestSize) {
  if (Dest) FWindow->Source()->GetLineText(Index, Dest, DestSize);
}

// An index outside the text is ignored, and null text empties the line. The caret ends up on the
// line that was replaced.
void TTextDocument::ReplaceLine(Integer Index, const AnsiChar* Text) {
  TEasyEditSource* S = FWindow->Source();
  if (Index < 0 || Index >= S->LineCount()) return;
  S->SetCaret({0, Index});
  FWindow->SetLineText(Index, Text ? Text : "");
}

// Answers false without writing when the file belongs to someone else, after reporting the owner.
// Without a workspace to ask, the warning level keeps its zero value.
Boolean TTextDocument::SaveToFile(const AnsiChar* File) {
  const AnsiString Name = File ? File : "";
  AnsiString Computer, User;
  if (IsFileOwnedByOther(Name, Computer, User)) {
    TFileOwnershipWarningLevel Level{};
    if (ComPtr<IWorkspace> W = GetWorkspace())
      if (ComPtr<IWorkspacePreferences> P = OleCheck(&IWorkspace::DM_Preferences, W))
        Level = OleCheck(&IWorkspacePreferences::GetFileOwnership_WarningLevelSave, P);
    ReportFileOwnership(Name, Computer, User, Level);
    return false;
  }
  ComPtr<IServerDocument> Open;
  if (ComPtr<IClient> C = Client()) Open = OleCheck(&IClient::GetDocumentByPath, C, Utf8ToWide(Name));
  // A document that has the target open must let go of its file before the write. The scope exit
  // takes the handle back even when the write raises, and ignores a failure because an exception
  // must not leave it.
  if (Open) OleCheck(Open->ReleaseDataFileHandle());
  TScopeExit Reacquire([&] {
    if (Open) Open->AcquireDataFileHandle();
  });
  FWindow->WriteFile(Name);
  // Reached after a write that did not raise, so a failed one leaves the old name and the modified
  // flag as they were.
  FWindow->Source()->FileName = Name;
  FWindow->Source()->SetModified(false);
  return true;
}

namespace {

/// Reads a whole stream.
AnsiString ReadAll(IStream* Stream) {
  AnsiString Text;
  char Chunk[65536];
  for (;;) {
    Cardinal Read = 0;
    OleCheck(Stream->Read(Chunk, sizeof Chunk, &Read));
    // A stream may deliver fewer bytes than were asked for, so a short read is not the end; only a
    // read of zero bytes is.
    if (Read == 0) break;
    Text.append(Chunk, Read);
  }
  return Text;
}

}  // namespace

void TTextDocument::SaveToStream(IStream* Stream) {
  TMemoryStream M;
  FWindow->SaveToStream(&M);
  Cardinal Written = 0;
  OleCheck(Stream->Write(M.Memory(), Cardinal(M.Size()), &Written));
}

void TTextDocument::LoadFromStream(IStream* Stream) {
  const AnsiString Text = ReadAll(Stream);
  TMemoryStream M;
  M.WriteBuffer(Text.data(), Integer(Text.size()));
  // Writing left the position at the end. Without going back to 0 the window would find nothing to
  // read.
  M.SetPosition(0);
  FWindow->LoadFromStream(&M);
}

// The caret's line counts from zero inside the editor and from one for callers of this method: the
// first line gives 1.
Integer TTextDocument::GetCaretLine() { return ActivePane()->EditSource()->Caret().Y + 1; }

void TTextDocument::FocusEditor() { FWindow->FocusActivePane(); }

void TTextDocument::SetCaretPos(Integer X, Integer Y, Boolean Center) {
  TTextView* Pane = ActivePane();
  // This is asked before the caret moves, since the move itself can scroll the line into view. A
  // line that was already visible is not centred, which spares the user a jump.
  const bool WasShown = Pane->IsLineShown(Y);
  Pane->EditSource()->SetCaret({X, Y});
  Pane->MakeCaretVisible(Center && !WasShown);
}

void TTextDocument::SetCaretOffset(Integer Offset) {
  const TPoint P = FWindow->Source()->PointOf(Offset);
  SetCaretPos(P.X, P.Y, false);
}

void TTextDocument::SelectWordAtCaret() { FWindow->Source()->SelectWord(); }
void TTextDocument::SelectCaretLine() { FWindow->Source()->SelectLine(); }

void TTextDocument::AddHighlightRangeMode2(Integer A, Integer B, Integer C, Integer D) {
  // The first corner is moved from counting at one to counting at zero. The arguments 5, 2, 3, 1
  // give the rectangle from (4, 1) to (8, 3). AddHighlightRangeMode1 computes the same and differs
  // in the mode alone.
  ActivePane()->AddHighlightRect(A - 1, B - 1, A + C, B + D);
  ActivePane()->SetHighlightMode(2);
}

void TTextDocument::AddHighlightRangeMode1(Integer A, Integer B, Integer C, Integer D) {
  ActivePane()->AddHighlightRect(A - 1, B - 1, A + C, B + D);
  ActivePane()->SetHighlightMode(1);
}

void TTextDocument::ClearDimHighlight() { FWindow->RemoveObjectHighlights(hkDim); }
void TTextDocument::ClearSelectHighlight() { FWindow->RemoveObjectHighlights(hkSelect); }
void TTextDocument::ClearGraphHighlight() { FWindow->RemoveObjectHighlights(hkGraph); }
void TTextDocument::ClearHighlights() { FWindow->RemoveObjectHighlights(hkDim | hkSelect | hkGraph); }

Boolean TTextDocument::GetTextChanged() { return FWindow->TextChangedSinceLoad; }
void TTextDocument::SetTextChanged(Boolean Value) { FWindow->TextChangedSinceLoad = Value; }

void TTextDocument::HighlightObjects(IHighlightedDocument* Document, Boolean Dim) {
  // The kind chosen here decides which call removes the highlight again: ClearDimHighlight for
  // hkDim, ClearSelectHighlight for hkSelect.
  FWindow->HighlightAreas(Document, Dim ? hkDim : hkSelect);
}
void TTextDocument::ZoomToObjects(IHighlightedDocument* Document) { FWindow->ZoomToObjects(Document); }
void TTextDocument::GraphObjects(IHighlightedDocument* Document) { FWindow->HighlightAreas(Document, hkGraph); }

Boolean TTextDocument::ChooseObjectGraphically(IHighlightedDocument* Document, ComPtr<IDMObject>& Obj) {
  return FWindow->ChooseObjectGraphically(Document, Obj);
}

Boolean TTextDocument::ChooseObjectByProbe(IHighlightedDocument* Document, ComPtr<IDMObject>& Obj) {
  return FWindow->ChooseObjectByProbe(Document, Obj);
}

Boolean TTextDocument::GetReadOnly() { return FWindow->Source()->ReadOnly(); }

void TTextDocument::SelectRange(Integer StartX, Integer StartY, Integer EndX, Integer EndY) {
  TEasyEditSource* S = ActivePane()->EditSource();
  // Equal ends mean a plain caret position, so any earlier selection is cleared rather than
  // replaced by an empty one.
  if (StartX == EndX && StartY == EndY) {
    S->SetCaret({StartX, StartY});
    S->ClearSelection();
  } else S->SetSelection({StartX, StartY}, {EndX, EndY});
  ActivePane()->MakeCaretVisible();
}

// Keeps a style on one line at most by taking it off all lines before setting it. A line outside
// the text, such as -1, therefore just removes the mark, and an unknown style name changes
// nothing.
void TTextDocument::MarkLine(Integer Line, const WideString& StyleName) {
  TTextView* Pane = ActivePane();
  const Integer Style = Pane->FindLineStyle(WideToUtf8(StyleName));
  if (Style < 0) return;
  TEasyEditSource* S = Pane->EditSource();
  for (Integer L = 0; L < S->LineCount(); ++L)
    if (S->HasLineStyle(L, Style)) S->RemoveLineStyle(L, Style);
  if (Line >= 0 && Line < S->LineCount()) S->AddLineStyle(Line, Style);
}

void TTextDocument::ReplaceText(Integer X, Integer Y, Integer DeleteCount, const AnsiChar* Text) {
  ReplaceText(X, Y, DeleteCount, std::string_view(Text ? Text : ""));
}

void TTextDocument::ReplaceText(Integer X, Integer Y, Integer DeleteCount, std::string_view Text) {
  TEasyEditSource* S = FWindow->Source();
  S->BeginUpdate();
  TScopeExit End([&] { S->EndUpdate(); });
  S->SetCaret({X, Y});
  // The caret is read back so that the edit starts where the source really placed it, whatever
  // coordinates were passed in.
  const TPoint At = S->Caret();
  // The end is found by offset, so a deletion can run across line ends: 3 characters from offset
  // 10 delete up to the point of offset 13. The deletion comes before the insertion, as both start
  // at the same point.
  if (DeleteCount > 0 && !S->ReadOnly()) S->Delete(At, S->PointOf(S->OffsetOf(At) + DeleteCount));
  if (!Text.empty() && !S->ReadOnly()) S->SetCaret(S->Insert(At, Text));
}

// An index outside the text gives an empty string, which a caller cannot tell from an empty line.
AnsiString TTextDocument::GetLine(Integer Index) {
  TEasyEditSource* S = FWindow->Source();
  return Index >= 0 && Index < S->LineCount() ? S->LineText(Index) : AnsiString();
}

void TTextDocument::BeginUndoGroup() { FWindow->Source()->BeginUndoGroup(); }
void TTextDocument::EndUndoGroup() { FWindow->Source()->EndUndoGroup(); }

void TTextDocument::GetCaretPos(Integer& X, Integer& Y) {
  const TPoint C = ActivePane()->EditSource()->Caret();
  X = C.X;
  Y = C.Y;
}

AnsiChar* TTextDocument::GetWordAtCursor() {
  const AnsiString Word = ActivePane()->GetWordAtCaret();
  // The caller receives an array of its own, closing zero included, and has to free it with
  // delete[].
  auto* Copy = new AnsiChar[Word.size() + 1];
  std::memcpy(Copy, Word.c_str(), Word.size() + 1);
  return Copy;
}

void TTextDocument::GetWordAtCursorEx(const TSysCharSet& ExtraChars, WideString& Word) {
  TEasyEditSource* S = ActivePane()->EditSource();
  const TSysCharSet Saved = S->WordDelimiters;
  // The delimiters belong to the shared source, so they are put back on every way out, an
  // exception included. Otherwise word selection elsewhere would keep the extra characters.
  TScopeExit Restore([&] { S->WordDelimiters = Saved; });
  S->WordDelimiters = Saved - ExtraChars;
  Word = Utf8ToWide(ActivePane()->GetWordAtCaret());
}

Boolean TTextDocument::IsLineVisible(Integer Index) {
  TEasyEditSource* S = FWindow->Source();
  return Index >= 0 && Index < S->LineCount() && S->IsLineVisible(Index);
}

void TTextDocument::GetTextBuffer(AnsiChar*& Buffer, Integer& Length) {
  TEasyEditSource* S = ActivePane()->EditSource();
  const Integer Count = S->LineCount();
  Integer Sum = 0;
  for (Integer I = 0; I < Count; ++I) Sum += S->LineLength(I);
  // Two characters are counted for each break between lines: "ab" and "c" give 3 + 2 = 5, for
  // "ab\r\nc". A text made up of empty lines alone counts as length 0, and its breaks are left
  // out.
  Length = Sum == 0 ? 0 : Sum + 2 * (Count - 1);
  // The extra byte holds the closing zero, which Length does not count. The buffer passes to the
  // caller, who frees it with delete[]. The copying below fits because LineLength and the size of
  // LineText agree.
  Buffer = new AnsiChar[size_t(Length) + 1];
  AnsiChar* P = Buffer;
  if (Length > 0)
    for (Integer I = 0; I < Count; ++I) {
      const AnsiString Line = S->LineText(I);
      std::memcpy(P, Line.data(), Line.size());
      P += Line.size();
      if (I + 1 < Count) {
        *P++ = '\r';
        *P++ = '\n';
      }
    }
  *P = 0;
}

void TTextDocument::GetText(WideString& Text) { Text = Utf8ToWide(FWindow->Source()->Text()); }

Boolean TTextDocument::HasSelection() { return ActivePane()->EditSource()->HasSelection(); }

void TTextDocument::GetSelectedText(WideString& Text) { Text = Utf8ToWide(ActivePane()->EditSource()->SelText()); }

void TTextDocument::BeginUpdate() { FWindow->Source()->BeginUpdate(); }
void TTextDocument::EndUpdate() { FWindow->Source()->EndUpdate(); }

// ---- GetTextDocumentByPath

ComPtr<ITextDocument> GetTextDocumentByPath(const AnsiChar* Path, bool Open) {
  // With Open false this finds a document that is already open and leaves the screen as it is.
  // With Open true it opens the file if needed and brings the document to the front. The answer is
  // null when the document does not offer ITextDocument.
  if (!Path) return nullptr;
  ComPtr<IClient> C = Client();
  if (!C) return nullptr;
  const WideString P = Utf8ToWide(Path);
  ComPtr<IServerDocument> Doc;
  if (OleCheck(&IClient::IsDocumentOpen, C, P)) Doc = OleCheck(&IClient::GetDocumentByPath, C, P);
  else if (Open) {
    const WideString Kind = OleCheck(&IClient::GetDocumentKindFromDocumentPath, C, P);
    Doc = OleCheck(&IClient::OpenDocument, C, Kind, P);
  }
  if (!Doc) return nullptr;
  if (Open) OleCheck(C->ShowDocument(Doc.Get()));
  ComPtr<ITextDocument> Text;
  Supports(static_cast<IInterface*>(Doc.Get()), Text);
  return Text;
}

// ---- The unit

namespace {
// Rich edits print on the editor's printers.
std::optional<TScopedHooks<TUiHooks>> PrintingHooks;
}  // namespace

void Initialize_TextEditor() {
  SetEasySearchSettingsClass(TTextEditorSearchSettings::StaticClass());
  SetSearchDialogClasses(TFindInFilesDlg::StaticClass(), TReplaceInFilesDlg::StaticClass());
  // The hook is held in an optional so that Finalize_TextEditor can lift it at a set moment, not
  // whenever static objects happen to be destroyed.
  PrintingHooks.emplace(&TUiHooks::PrintRichEdit, &PrintRichEdit);
}

// Undoes Initialize_TextEditor. The search threads are stopped before the text files are deleted
// and the preferences freed, so that none is still running when those go.
void Finalize_TextEditor() {
  PrintingHooks.reset();
  TInFilesThread::StopAll();
  DeleteDocumentTextFiles();
  SetEasySearchSettingsClass(nullptr);
  SetSearchDialogClasses(nullptr, nullptr);
  FreeEditorPreferences();
}

}  // namespace qw
