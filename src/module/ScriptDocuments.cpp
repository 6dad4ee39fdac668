/*
 * Ties script documents to the shared cross-reference data, the editor panes and the context help.
 * Loading parses the file at once and edits schedule a new parse; when a unit has been parsed, a
 * change handler refreshes folding and highlighting. That handler is registered under the file
 * name, so creating, renaming and destroying a document must keep it in step. A timer shows help
 * once a selection has rested, and instrument documents add a backup copy and a reload after
 * outside changes.
 */
#include "module/ScriptDocuments.h"

#include <memory>

#include "base/Files.h"
#include "base/Paths.h"
#include "base/SafeCall.h"
#include "base/Strings.h"
#include "base/ScopeExit.h"
#include "editor/CrossInfoClasses.h"
#include "editor/CrossInfoInterfaces.h"
#include "editor/EditorHints.h"
#include "editor/GlobalCrossInfo.h"
#include "editor/TextView.h"
#include "editor/TextWindow.h"
#include "script-engine/core/Hub.h"
#include "module/ScriptEditors.h"
#include "host-contract/Workspace.h"
#include "host-contract/ClientProcs.h"
#include "server/ModuleForms.h"
#include "ui/ExtCtrls.h"

namespace qw {

using namespace RT_ClientServerInterface;
using namespace RT_Workspace;

QW_CLASS_IMPL(TScriptTextDocument, "ScriptDocuments")
QW_CLASS_IMPL(TDSScriptDocument, "ScriptDocuments")
QW_CLASS_IMPL(TVBSScriptDocument, "ScriptDocuments")
QW_CLASS_IMPL(TBasScriptDocument, "ScriptDocuments")
QW_CLASS_IMPL(TJSScriptDocument, "ScriptDocuments")
QW_CLASS_IMPL(TInstrumentScriptDocument, "ScriptDocuments")

// -- Script text document -------------------------------------------------------------------------

void TScriptTextDocument::LoadFile(LongBool& Success) {
  TTextDocument::LoadFile(Success);
  // Parsed immediately, unlike after edits, so that the data is there when CreateWindow looks for
  // it after loading.
  crossinfo::GetGlobalCrossInfo()->ParseNow(FileName());
}

TScriptTextDocument::TScriptTextDocument(IServerModule* Module, const AnsiString& Kind, const AnsiString& FileName)
    : TTextDocument(Module, Kind, FileName), FHelpTimer(new TTimer(nullptr)) {
  // Stays off until there is a selection; the interval is half a second.
  FHelpTimer->SetEnabled(false);
  FHelpTimer->SetInterval(500);
  FHelpTimer->SetOnTimer(TNotifyEvent(&TScriptTextDocument::HelpTimerElapsed, this));
}

TScriptTextDocument::~TScriptTextDocument() {
  // The timer goes first, as its handler calls into this document. The rest applies only to a
  // document that got a window, because CreateWindow did the attaching.
  Free(FHelpTimer);
  if (!Window()) return;
  DetachViewFromCrossInfo(FileName());
  for (TTextView* Pane : {Window()->FirstPane(), Window()->SecondPane()})
    if (Pane) DetachEditHint(Pane);
}

void TScriptTextDocument::CreateWindow() {
  TTextDocument::CreateWindow();
  AttachViewToCrossInfo(FileName());
  // Code insight in both panes: completion, parameter and declaration hints, Ctrl-click.
  for (TTextView* Pane : {Window()->FirstPane(), Window()->SecondPane()})
    if (Pane) AttachEditHint(Pane, FileName());
}

void TScriptTextDocument::AttachViewToCrossInfo(const AnsiString& Name) {
  // A file without cross-reference data gets no handler, and no error is raised.
  if (crossinfo::TCrossInfo* Info = crossinfo::GetGlobalCrossInfo()->FindCrossInfo(Name))
    Info->AddChangeHandler(crossinfo::TCrossInfoChangeEvent(&TScriptTextDocument::ScriptUnitChanged, this));
}

void TScriptTextDocument::DetachViewFromCrossInfo(const AnsiString& Name) {
  if (crossinfo::TCrossInfo* Info = crossinfo::GetGlobalCrossInfo()->FindCrossInfo(Name))
    Info->RemoveChangeHandler(crossinfo::TCrossInfoChangeEvent(&TScriptTextDocument::ScriptUnitChanged, this));
}

AnsiString TScriptTextDocument::GetProjectPathOfFile(const AnsiString& Name) {
  ComPtr<IWorkspace> Workspace = GetWorkspace();
  ComPtr<IDocument> Document =
      Workspace ? OleCheck(&IWorkspace::DM_GetDocumentFromPath, Workspace, Utf8ToWide(Name)) : nullptr;
  ComPtr<IProject> Project = Document ? OleCheck(&IDocument::DM_Project, Document) : nullptr;
  // Empty when there is no workspace, no document for the name or no project; callers must not
  // take two empty results for the same project.
  return Project ? WideToUtf8(OleCheck(&IProject::DM_ProjectFullPath, Project)) : AnsiString();
}

void TScriptTextDocument::ScriptUnitChanged(crossinfo::TUnit* Unit, Byte Code) {
  TTextView* Pane = Window() ? Window()->SecondPane() : nullptr;
  // Only a finished parse counts, and only when the second pane exists and shows script source.
  if (Code != crossinfo::ccParsed || !Unit || !Pane || !dynamic_cast<TScriptSource*>(Pane->EditSource())) return;
  const bool Same = SameText(ExpandFileName(Unit->FileName()), ExpandFileName(Pane->FileName));
  bool Repaint = false;
  if (Same) {
    RefreshCodeCollapsing(Pane, Unit);
  } else if (ComPtr<IWorkspace> Workspace = GetWorkspace()) {
    const AnsiString Own = GetProjectPathOfFile(Pane->FileName);
    ComPtr<IProject> Free = OleCheck(&IWorkspace::DM_FreeDocumentsProject, Workspace);
    const AnsiString FreePath = Free ? WideToUtf8(OleCheck(&IProject::DM_ProjectFullPath, Free)) : AnsiString();
    // A parse of another file matters only if both belong to the same real project. The test for
    // an empty path keeps two files without a project from matching, and free documents are
    // excluded because sharing that project does not relate them.
    Repaint = !Own.empty() && !SameText(ExpandFileName(Own), ExpandFileName(FreePath)) &&
              SameText(ExpandFileName(Own), ExpandFileName(GetProjectPathOfFile(Unit->FileName())));
  }
  if (Same || Repaint) RepaintChangedLines(Pane);
}

void TScriptTextDocument::RefreshCodeCollapsing(TTextView* Pane, crossinfo::TUnit* Unit) {
  auto* Parser = dynamic_cast<TScriptParser*>(Pane->EditSource()->Parser());
  crossinfo::TCrossInfo* Info = crossinfo::GetGlobalCrossInfo()->FindCrossInfo(Unit->FileName());
  ComPtr<crossinfo::ICodeCollapsing> Blocks;
  if (!Parser || !Info || !Supports(Info->GetModuleInfo(Unit->FileName()), Blocks)) return;
  Parser->CodeCollapsing = Blocks;
  // The parser has the blocks only while the outlines are rebuilt; the scope exit takes them back
  // even when rebuilding raises an exception.
  TScopeExit Done([&] { Parser->CodeCollapsing = nullptr; });
  Pane->EditSource()->RebuildOutlines();
}

void TScriptTextDocument::RepaintChangedLines(TTextView* Pane) {
  auto* Source = static_cast<TScriptSource*>(Pane->EditSource());
  const Integer From = std::max<Integer>(Source->ChangedFromLine - 100, 0);
  Source->RestartHighlighting(From);
  Pane->InvalidateLines(From, std::max(Source->ChangedFromLine, Source->Caret().Y) + 100);
  if (auto* Window = dynamic_cast<TTextWindow*>(Pane->Owner()))
    for (TTextView* Each : {Window->FirstPane(), Window->SecondPane()}) Each->Invalidate();
  else Pane->Invalidate();
  // Resets the start of the change, since everything up to here has been taken into account.
  Source->ChangedFromLine = -1;
}

void TScriptTextDocument::ViewSourceChanged(TObject* Sender, TEasyEditSourceStates Changes) {
  if (Changes.Contains(csPositionChanged)) FHelpTimer->SetEnabled(false);
  TTextDocument::ViewSourceChanged(Sender, Changes);
  if (Changes.Contains(csSelectionChanged)) ViewSelectionChanged(Sender);
  // Only changes to the text lead to a new parse; moving the caret or selecting does not.
  if (Changes.Contains(csEdit) || Changes.Contains(csUndo)) crossinfo::GetGlobalCrossInfo()->ScheduleParse(FileName());
}

void TScriptTextDocument::ViewSelectionChanged(TObject* Sender) {
  // Turning the timer off and on again restarts the half second, so help appears only after the
  // selection has stopped changing.
  FHelpTimer->SetEnabled(false);
  TTextDocument::ViewSelectionChanged(Sender);
  if (ActivePaneHasStreamSelection()) FHelpTimer->SetEnabled(true);
}

bool TScriptTextDocument::ActivePaneHasStreamSelection() {
  TTextView* Pane = Window() ? ActivePane() : nullptr;
  return Pane && Pane->EditSource()->SelKind() == selStream;
}

void TScriptTextDocument::HelpTimerElapsed(TObject*) {
  // Makes the timer fire once per selection. The selection is then tested again, as it may have
  // gone in the meantime.
  FHelpTimer->SetEnabled(false);
  if (!ActivePaneHasStreamSelection()) return;
  WideString Key;
  OleCheck(GetContextHelpTopicName(&Key));
  WideString File, Topic;
  if (!Key.empty() && ClientProcs::ClientAPI_GetHelpFileAndTopic(Key, File, Topic))
    ShowHelpTopic(WideToUtf8(File), WideToUtf8(Topic), true);
}

HRESULT TScriptTextDocument::FileRenamed(const WideString& AOldName, const WideString& ANewName) {
  return SafeCall([&] {
    if (!Window()) return;
    const AnsiString Name = WideToUtf8(ANewName);
    // The handler must leave the data of the old name before it joins that of the new one, or
    // changes to the old file would still arrive here. Parser, panes and hints then take the new
    // name, and the unit in the text is renamed last.
    DetachViewFromCrossInfo(WideToUtf8(AOldName));
    AttachViewToCrossInfo(Name);
    if (Window()->Parser()) Window()->Parser()->SetFileName(Name);
    for (TTextView* Pane : {Window()->FirstPane(), Window()->SecondPane()}) {
      if (!Pane) continue;
      Pane->FileName = Name;
      if (TEditHint* Hint = FindEditHint(Pane)) Hint->SetFileName(Name);
    }
    RenameUnitAfterFile(WideToUtf8(AOldName), Name);
  });
}

// A unit is named after its file: "unit Quillwork1;" saved as MyForm.pas reads "unit MyForm;". The
// language's code designer knows where the name stands; a name that is no identifier, or a file
// that changes its kind (an instrument's backup copy), leaves the text alone.
void TScriptTextDocument::RenameUnitAfterFile(const AnsiString& OldName, const AnsiString& NewName) {
  const AnsiString Extension = ExtractFileExt(NewName);
  const AnsiString OldUnit = ChangeFileExt(ExtractFileName(OldName), "");
  const AnsiString NewUnit = ChangeFileExt(ExtractFileName(NewName), "");
  // The unit names are compared with regard to case, so saving myform.pas as MyForm.pas does
  // rename the unit. Moving a file to another folder keeps the base name and changes nothing.
  if (!SameText(Extension, ExtractFileExt(OldName)) || OldUnit == NewUnit || !IsValidIdent(NewUnit)) return;
  TClass Class = FindCodeDesignerClass(Extension);
  if (!Class) return;
  std::unique_ptr<TCodeDesigner> Code(static_cast<TCodeDesigner*>(CreateComponent(Class, nullptr)));
  if (!Code->CanRenameUnit()) return;
  // The designer works directly on the lines of the open window, so the new name appears in the
  // editor. The lines are only lent and are taken back before the designer is destroyed.
  Code->SetStrings(static_cast<TEasyEditSource*>(Window()->Source())->Lines());
  Code->RenameUnit(OldUnit, NewUnit);
  Code->SetStrings(nullptr);
}

HRESULT TScriptTextDocument::GetContextHelpTopicName(WideString* Result) {
  return SafeCall([&] {
    Result->clear();
    TTextView* Pane = ActivePane();
    const AnsiString Word = Pane ? Pane->GetWordAtCaret() : AnsiString();
    if (Word.empty()) return;
    AnsiString Language = Pane->GetLanguageName();
    // The help topics use C for this language: the word while in a Cpp pane gives
    // CodeEditor.C.Keywords.while.
    if (Language == "Cpp") Language = "C";
    *Result = Utf8ToWide("CodeEditor." + Language + ".Keywords." + Word);
  });
}

// -- Instrument document --------------------------------------------------------------------------

HRESULT TInstrumentScriptDocument::SetFileName(const WideString& AFileName, WideString* Result) {
  return SafeCall([&] {
    // Taken before the inherited call, after which FileName may give the new name.
    const AnsiString OldName = FileName();
    OleCheck(TDSScriptDocument::SetFileName(AFileName, Result));
    const AnsiString NewName = WideToUtf8(AFileName);
    // The copy is made only when the name changes from another extension to .$$$ and the old file
    // exists; a rename between two .$$$ names copies nothing.
    if (!SameText(ExtractFileExt(OldName), ".$$$") && SameText(ExtractFileExt(NewName), ".$$$") && FileExists(OldName))
      CopyFile(OldName, NewName, false);
  });
}

void TInstrumentScriptDocument::HandleNotification(INotification* ANotification) {
  TDSScriptDocument::HandleNotification(ANotification);
  ComPtr<IDocumentNotification> N;
  if (!Supports(ANotification, N) || OleCheck(&IDocumentNotification::GetCode, N) != cDocumentChangedOutsideEditor)
    return;
  ComPtr<IServerDocument> Document = OleCheck(&IDocumentNotification::GetServerDocument, N);
  if (!Document || !SameText(WideToUtf8(OleCheck(&IServerDocument::GetFileName, Document)), FileName())) return;
  // The modified flag is cleared first and the file then loaded again, so the text on disk
  // replaces unsaved edits.
  OleCheck(SetModified(0));
  LongBool Loaded = 0;
  OleCheck(DoFileLoad(&Loaded));
}

}  // namespace qw
