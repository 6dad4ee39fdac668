#include "module/ScriptDocuments.h"

#include "base/Files.h"
#include "base/Paths.h"
#include "base/SafeCall.h"
#include "base/Strings.h"
#include "editor/GlobalCrossInfo.h"
#include "editor/TextView.h"
#include "editor/TextWindow.h"
#include "rtl/ClientProcs.h"
#include "rtl/Rt_forms_Help.h"
#include "ui/ExtCtrls.h"

namespace qw {

using namespace RT_ClientServerInterface;

QW_CLASS_IMPL(TScriptTextDocument, "ScriptDocuments")
QW_CLASS_IMPL(TScriptFormDocument, "ScriptDocuments")
QW_CLASS_IMPL(TScriptDataModuleDocument, "ScriptDocuments")
QW_CLASS_IMPL(TDSScriptDocument, "ScriptDocuments")
QW_CLASS_IMPL(TDSScriptFormDocument, "ScriptDocuments")
QW_CLASS_IMPL(TDSScriptDMDocument, "ScriptDocuments")
QW_CLASS_IMPL(TVBSScriptDocument, "ScriptDocuments")
QW_CLASS_IMPL(TVBSScriptFormDocument, "ScriptDocuments")
QW_CLASS_IMPL(TVBSScriptDMDocument, "ScriptDocuments")
QW_CLASS_IMPL(TBasScriptDocument, "ScriptDocuments")
QW_CLASS_IMPL(TJSScriptDocument, "ScriptDocuments")
QW_CLASS_IMPL(TJSScriptFormDocument, "ScriptDocuments")
QW_CLASS_IMPL(TJSScriptDMDocument, "ScriptDocuments")
QW_CLASS_IMPL(TInstrumentScriptDocument, "ScriptDocuments")

// -- Script text document -------------------------------------------------------------------------

void TScriptTextDocument::LoadFile(LongBool& Success) {
  TTextDocument::LoadFile(Success);
  crossinfo::GetGlobalCrossInfo()->ParseNow(FileName());
}

TScriptTextDocument::TScriptTextDocument(IServerModule* Module, const AnsiString& Kind, const AnsiString& FileName)
    : TTextDocument(Module, Kind, FileName), FHelpTimer(new TTimer(nullptr)) {
  FHelpTimer->SetEnabled(false);
  FHelpTimer->SetInterval(500);
  FHelpTimer->SetOnTimer(TNotifyEvent(&TScriptTextDocument::HelpTimerElapsed, this));
}

TScriptTextDocument::~TScriptTextDocument() { Free(FHelpTimer); }

void TScriptTextDocument::ViewSourceChanged(TObject* Sender, TEasyEditSourceStates Changes) {
  if (Changes.Contains(csPositionChanged)) FHelpTimer->SetEnabled(false);
  TTextDocument::ViewSourceChanged(Sender, Changes);
  if (Changes.Contains(csSelectionChanged)) ViewSelectionChanged(Sender);
  if (Changes.Contains(csEdit) || Changes.Contains(csUndo))
    crossinfo::GetGlobalCrossInfo()->ScheduleParse(FileName());
}

void TScriptTextDocument::ViewSelectionChanged(TObject* Sender) {
  FHelpTimer->SetEnabled(false);
  TTextDocument::ViewSelectionChanged(Sender);
  if (ActivePaneHasStreamSelection()) FHelpTimer->SetEnabled(true);
}

bool TScriptTextDocument::ActivePaneHasStreamSelection() {
  TTextView* Pane = Window() ? ActivePane() : nullptr;
  return Pane && Pane->EditSource()->SelKind() == selStream;
}

void TScriptTextDocument::HelpTimerElapsed(TObject*) {
  FHelpTimer->SetEnabled(false);
  if (!ActivePaneHasStreamSelection()) return;
  WideString Key;
  OleCheck(GetContextHelpTopicName(&Key));
  WideString File, Topic;
  if (!Key.empty() && ClientProcs::ClientAPI_GetHelpFileAndTopic(Key, File, Topic))
    ShowHelpTopic(WideToUtf8(File), WideToUtf8(Topic), true);
}

HRESULT TScriptTextDocument::FileRenamed(const WideString&, const WideString& ANewName) {
  return SafeCall([&] {
    if (!Window()) return;
    const AnsiString Name = WideToUtf8(ANewName);
    for (TTextView* Pane : {Window()->FirstPane(), Window()->SecondPane()})
      if (Pane) Pane->FileName = Name;
  });
}

HRESULT TScriptTextDocument::GetContextHelpTopicName(WideString* Result) {
  return SafeCall([&] {
    Result->clear();
    TTextView* Pane = ActivePane();
    const AnsiString Word = Pane ? Pane->GetWordAtCaret() : AnsiString();
    if (Word.empty()) return;
    AnsiString Language = Pane->GetLanguageName();
    if (Language == "Cpp") Language = "C";
    *Result = Utf8ToWide("CodeEditor." + Language + ".Keywords." + Word);
  });
}

// -- Instrument document --------------------------------------------------------------------------

HRESULT TInstrumentScriptDocument::SetFileName(const WideString& AFileName, WideString* Result) {
  return SafeCall([&] {
    const AnsiString OldName = FileName();
    OleCheck(TDSScriptDocument::SetFileName(AFileName, Result));
    const AnsiString NewName = WideToUtf8(AFileName);
    if (!SameText(ExtractFileExt(OldName), ".$$$") && SameText(ExtractFileExt(NewName), ".$$$") &&
        FileExists(OldName))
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
  OleCheck(SetModified(0));
  LongBool Loaded = 0;
  OleCheck(DoFileLoad(&Loaded));
}

}  // namespace qw
